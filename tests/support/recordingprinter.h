#pragma once

#include "core/printing/printer.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace keldo::test {

// Makes a fresh recording backend the program's printer, with the font and orientation a new run has;
// the printer owns it.
RecordingBackend *installrecordingprinter(const QString &fontname = QStringLiteral("Arial"), double fontsize = 10);

// The recorded operations of one kind, in order.
std::vector<PrintOperation> operationsofkind(const RecordingBackend &backend, PrintOperation::Kind kind);

// Millimetres in twips, as the printer's millimetre routines convert them.
double mm(double millimetres);
// One line advance of the font at this size, twips.
double lineheight(double size, const QString &fontname = QStringLiteral("Arial"));

// A block of a record sheet: its lines one text line apart from (x, y) millimetres; an empty text is an
// empty line, which prints nothing.
struct SheetBlock {
    double x, y;
    QStringList lines;
};
// Every non-empty line of the blocks printed at its place in Arial 11, bold and underlined exactly when
// it is one of the headings, and nothing else printed.
void checksheet(const RecordingBackend &backend, const QList<SheetBlock> &blocks, const QStringList &headings);

} // namespace keldo::test
