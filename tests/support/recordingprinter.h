#pragma once

#include "core/printing/printer.h"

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

} // namespace keldo::test
