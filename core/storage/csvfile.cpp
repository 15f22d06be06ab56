#include "core/storage/csvfile.h"

#include "core/storage/windows1252.h"

#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>

namespace keldo {

namespace {

char16_t unit(char c)
{
    return static_cast<uchar>(c);
}

char16_t unit(QChar c)
{
    return c.unicode();
}

bool endsfield(char16_t c)
{
    return c == u',' || c == u'\r' || c == u'\n';
}

// A field's value from its bytes, decoded on its own; a decoded field as it is. The value is written
// over the one of the record before, which keeps its room when nothing else holds it.
void setvalue(QString &value, const char *bytes, qsizetype size)
{
    const bool ascii = std::all_of(bytes, bytes + size, [](char c) { return unit(c) < 0x80; });
    if (ascii)
        value = QLatin1StringView(bytes, size);
    else
        value = decodetextvalue(QByteArray(bytes, size));
}

void setvalue(QString &value, const QChar *chars, qsizetype size)
{
    value = QString(chars, size);
}

// A field's text as it is read: a field is mostly one piece of the text, taken from it as it stands;
// only one made of several (a quoted field with doubled quotes) is put together.
template <typename Char, typename Joined> class FieldText {
public:
    explicit FieldText(const Char *text) : text_(text) {}

    void append(qsizetype at, qsizetype size)
    {
        if (size == 0)
            return;
        if (!joining_ && size_ == 0) {
            at_ = at;
            size_ = size;
            return;
        }
        if (!joining_) {
            joined_.append(text_ + at_, size_);
            joining_ = true;
        }
        joined_.append(text_ + at, size);
    }
    bool isEmpty() const { return joining_ ? joined_.isEmpty() : size_ == 0; }
    // Sets value to the field's text and starts the next field.
    void take(QString &value)
    {
        if (joining_)
            setvalue(value, joined_.constData(), joined_.size());
        else
            setvalue(value, text_ + at_, size_);
        joined_.resize(0);
        joining_ = false;
        size_ = 0;
    }

private:
    const Char *text_;
    qsizetype at_ = 0, size_ = 0;
    bool joining_ = false;
    Joined joined_;
};

// The values of the record that starts at position, which is moved past it; false when the text
// ends first, or (open set) inside a quoted field. The values of the record before are written over.
template <typename Char, typename Joined>
bool readrecord(const Char *text, qsizetype size, qsizetype &position, QStringList &values, bool &open)
{
    qsizetype count = 0;
    FieldText<Char, Joined> field(text);
    bool quoted = false;    // inside a field's quotes
    bool wasquoted = false; // the field began with a quote, so it is a field even when empty
    auto endfield = [&] {
        if (count == values.size())
            values.emplace_back();
        field.take(values[count++]);
        wasquoted = false;
    };
    auto finish = [&](bool read) {
        values.resize(count);
        return read;
    };
    qsizetype i = position;
    while (i < size) {
        const char16_t c = unit(text[i]);
        if (quoted) {
            qsizetype end = i;
            while (end < size && unit(text[end]) != u'"')
                ++end;
            field.append(i, end - i);
            if (end == size) {
                i = size;
            } else if (end + 1 < size && unit(text[end + 1]) == u'"') {
                field.append(end, 1);
                i = end + 2;
            } else {
                quoted = false;
                i = end + 1;
            }
        } else if (c == u'"' && field.isEmpty() && !wasquoted) {
            quoted = wasquoted = true;
            ++i;
        } else if (c == u',') {
            endfield();
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            ++i;
            if (c == u'\r' && i < size && unit(text[i]) == u'\n')
                ++i;
            endfield();
            position = i;
            return finish(true);
        } else {
            // A quote inside a field that did not begin with one is plain text (12" pipe).
            qsizetype end = i + 1;
            while (end < size && !endsfield(unit(text[end])))
                ++end;
            field.append(i, end - i);
            i = end;
        }
    }
    position = i;
    if (quoted) {
        open = true;
        return finish(false);
    }
    if (field.isEmpty() && !wasquoted && count == 0)
        return finish(false);
    endfield();
    return finish(true);
}

} // namespace

QString decodetextvalue(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? decodewindows1252(bytes) : text;
}

CsvReader::CsvReader(const QString &text) : decoded_(true), text_(text) {}

CsvReader::CsvReader(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        decoded_ = true;
        text_ = decoder.decode(bytes);
        return;
    }
    bytes_ = bytes;
    static const QByteArray utf8mark("\xEF\xBB\xBF");
    if (bytes.startsWith(utf8mark))
        position_ = utf8mark.size();
}

bool CsvReader::next(CsvRecord *record)
{
    if (!error_.isEmpty())
        return false;
    bool open = false;
    const bool read =
        decoded_ ? readrecord<QChar, QString>(text_.constData(), text_.size(), position_, record->values, open)
                 : readrecord<char, QByteArray>(bytes_.constData(), bytes_.size(), position_, record->values, open);
    if (open) {
        error_ = QStringLiteral("Row %1 has a quoted value that is never closed.").arg(row_);
        return false;
    }
    if (read)
        record->row = row_++;
    return read;
}

namespace {

std::optional<QVector<CsvRecord>> readall(CsvReader &reader, QString *error)
{
    QVector<CsvRecord> records;
    CsvRecord record;
    while (reader.next(&record))
        records << record;
    if (!reader.error().isEmpty()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return records;
}

} // namespace

std::optional<QVector<CsvRecord>> parsecsv(const QString &text, QString *error)
{
    CsvReader reader(text);
    return readall(reader, error);
}

std::optional<QVector<CsvRecord>> readcsv(const QByteArray &bytes, QString *error)
{
    CsvReader reader(bytes);
    return readall(reader, error);
}

} // namespace keldo
