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

// The records of a text or a file, one at a time, so that a large file costs its text and one record.
// Fields lie between commas; a field in double quotes holds commas, line breaks and doubled quotes;
// records end at CR LF, LF or CR. A line break that ends the text starts no record; a blank line is a
// record of one empty value. A quoted field left open ends the reading with the reason.
class CsvReader {
public:
    // A text already decoded.
    explicit CsvReader(const QString &text);
    // A file's bytes. A file marked as UTF-16 or UTF-32 is decoded whole; any other (UTF-8 with or
    // without its mark, or 8-bit) value by value (decodetextvalue), so that one value typed in another
    // program's code page leaves the rest of the file as written.
    explicit CsvReader(const QByteArray &bytes);

    // The next record; false at the end of the text, or when the text is bad (then error() says why).
    bool next(CsvRecord *record);
    const QString &error() const { return error_; }
    // How far the reading has come, out of size(), in characters of the text.
    qsizetype position() const { return position_; }
    qsizetype size() const { return decoded_ ? text_.size() : bytes_.size(); }

private:
    bool decoded_ = false; // text_ holds the text; else bytes_, split byte for byte, as the separators
                           // are ASCII in UTF-8 and the code page alike
    QByteArray bytes_;
    QString text_;
    qsizetype position_ = 0;
    int row_ = 1;
    QString error_;
};

// Every record of a text. Empty, with the reason, when a quoted field is left open.
std::optional<QVector<CsvRecord>> parsecsv(const QString &text, QString *error = nullptr);

// Every record of a file's bytes, decoded as CsvReader decodes them.
std::optional<QVector<CsvRecord>> readcsv(const QByteArray &bytes, QString *error = nullptr);

} // namespace keldo
