#include "core/storage/csvfile.h"

#include "core/storage/windows1252.h"

#include <QStringConverter>
#include <QStringDecoder>

namespace keldo {

QString decodetextfile(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return decodewindows1252(bytes);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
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

} // namespace keldo
