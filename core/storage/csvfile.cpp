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

// A field's value from its bytes, decoded on its own; a decoded field as it is.
QString valueof(const QByteArray &field)
{
    const bool ascii = std::all_of(field.cbegin(), field.cend(), [](char c) { return unit(c) < 0x80; });
    return ascii ? QString::fromLatin1(field) : decodetextvalue(field);
}

QString valueof(const QString &field)
{
    return field;
}

// The values of the record that starts at position, which is moved past it; false when the text
// ends first, or (open set) inside a quoted field.
template <typename Char, typename Field>
bool readrecord(const Char *text, qsizetype size, qsizetype &position, QStringList &values, bool &open)
{
    values.clear();
    Field field;
    bool quoted = false;    // inside a field's quotes
    bool wasquoted = false; // the field began with a quote, so it is a field even when empty
    auto endfield = [&] {
        values << valueof(field);
        field.clear();
        wasquoted = false;
    };
    qsizetype i = position;
    while (i < size) {
        const char16_t c = unit(text[i]);
        if (quoted) {
            qsizetype end = i;
            while (end < size && unit(text[end]) != u'"')
                ++end;
            field.append(text + i, end - i);
            if (end == size) {
                i = size;
            } else if (end + 1 < size && unit(text[end + 1]) == u'"') {
                field.append(text[end]);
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
            return true;
        } else {
            // A quote inside a field that did not begin with one is plain text (12" pipe).
            qsizetype end = i + 1;
            while (end < size && !endsfield(unit(text[end])))
                ++end;
            field.append(text + i, end - i);
            i = end;
        }
    }
    position = i;
    if (quoted) {
        open = true;
        return false;
    }
    if (field.isEmpty() && !wasquoted && values.isEmpty())
        return false;
    endfield();
    return true;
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
