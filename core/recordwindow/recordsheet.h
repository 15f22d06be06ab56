#pragma once

// The record printout of the record windows: one page of the record on screen in blocks of lines,
// each block starting with a bold, underlined heading at a position in millimetres. The window
// composes the lines from its boxes as they stand, saved or not.

#include <QString>
#include <QVector>

#include <optional>

class QWidget;

namespace keldo {

class Printer;

struct SheetLine {
    QString text;         // printed as it is; an empty text is an empty line
    bool heading = false; // bold and underlined
};

struct SheetBlock {
    double x = 15;           // mm; every line of the block starts here
    std::optional<double> y; // mm of the first line; none: go on below the previous block
    QVector<SheetLine> lines;
};

struct SheetFont {
    QString name = QStringLiteral("Arial"); // empty: keep the printer's face
    double size = 11;
};

// Prints the blocks on one job and ends it; bold and underline are left off. A line holding line
// breaks prints each part at the block's x. False when the job failed (the printer has reported it).
bool printrecordsheet(Printer &printer, const QVector<SheetBlock> &blocks, const SheetFont &font = {});
// The same on the program's printer.
bool printsheet(const QVector<SheetBlock> &blocks);

// "label" followed by the trimmed text: the usual line of a sheet.
QString labelled(const QString &label, const QString &text);
// The trimmed texts joined by single blanks ("Ann  Smith" when the middle one is empty).
QString joined(const QStringList &texts);
// City, ", ", state, a blank and zip, each trimmed.
QString cityline(const QString &city, const QString &state, const QString &zip);

// The person block of the customer printouts under its heading: names, address, phones, employer,
// birthdays, email, from the window's boxes as they stand.
QVector<SheetLine> customerlines(const QWidget *window, const QString &heading);

} // namespace keldo
