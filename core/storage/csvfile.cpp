#include "core/storage/csvfile.h"

#include "core/storage/windows1252.h"

#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>

namespace keldo {

namespace {

bool ascii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString decodetextvalue(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? decodewindows1252(bytes) : text;
}

std::optional<QVector<CsvRecord>> parsecsv(const QString &text, QString *error)
{
    QVector<CsvRecord> records;
    CsvRecord record{1, {}};
    QString field;
    bool quoted = false;    // inside a field's quotes
    bool wasquoted = false; // the field began with a quote, so it is a field even when empty
    auto endfield = [&] {
        record.values << field;
        field.clear();
        wasquoted = false;
    };
    auto endrecord = [&] {
        endfield();
        records << record;
        record = CsvRecord{record.row + 1, {}};
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (i + 1 < n && text.at(i + 1) == u'"')
                field += text.at(++i);
            else
                quoted = false;
        } else if (c == u'"' && field.isEmpty() && !wasquoted) {
            quoted = wasquoted = true;
        } else if (c == u',') {
            endfield();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            endrecord();
        } else {
            // A quote inside a field that did not begin with one is plain text (12" pipe).
            field += c;
        }
    }
    if (quoted) {
        if (error)
            *error = QStringLiteral("Row %1 has a quoted value that is never closed.").arg(record.row);
        return std::nullopt;
    }
    if (!field.isEmpty() || wasquoted || !record.values.isEmpty())
        endrecord();
    return records;
}

std::optional<QVector<CsvRecord>> readcsv(const QByteArray &bytes, QString *error)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        return parsecsv(decoder.decode(bytes), error);
    }
    static const QByteArray utf8mark("\xEF\xBB\xBF");
    const QByteArrayView body = bytes.startsWith(utf8mark) ? QByteArrayView(bytes).sliced(utf8mark.size()) : bytes;
    // The separators are ASCII in either encoding, so the file is split byte for byte (one character
    // per byte) and each value decoded afterwards.
    std::optional<QVector<CsvRecord>> records = parsecsv(QString::fromLatin1(body), error);
    if (!records)
        return records;
    for (CsvRecord &record : *records) {
        for (QString &value : record.values) {
            if (!ascii(value))
                value = decodetextvalue(value.toLatin1());
        }
    }
    return records;
}

} // namespace keldo
