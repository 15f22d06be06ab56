#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Comma-separated files as spreadsheets and address programs write them.
namespace keldo {

// One value's text: UTF-8 when its bytes are valid UTF-8, else the Windows code page the older programs
// write.
QString decodetextvalue(const QByteArray &bytes);

// One record of the file and the row it starts on, counting records (a line break inside quotes
// does not start a row), the first being row 1: a spreadsheet's row number.
struct CsvRecord {
    int row = 0;
    QStringList values;
};

// The records of a text: fields between commas, a field in double quotes holding commas, line breaks
// and doubled quotes; records end at CR LF, LF or CR. A line break that ends the text starts no
// record; a blank line is a record of one empty value. Empty, with the reason, when a quoted field
// is left open.
std::optional<QVector<CsvRecord>> parsecsv(const QString &text, QString *error = nullptr);

// The records of a file's bytes. A file marked as UTF-16 or UTF-32 is decoded whole; any other (UTF-8
// with or without its mark, or 8-bit) value by value as above, so that one value typed in another
// program's code page leaves the rest of the file as written.
std::optional<QVector<CsvRecord>> readcsv(const QByteArray &bytes, QString *error = nullptr);

} // namespace keldo
