#pragma once

// The prospect window's printouts: the record sheet of the prospect on screen and the list of the grid.

#include "core/recordwindow/listprintout.h"
#include "core/recordwindow/recordsheet.h"

class QWidget;

namespace keldo {

class FlexGrid;

namespace prospectprint {

// The three blocks of the sheet (the customer, the home, the particulars with the types and the
// ticked features) from the window's boxes as they stand, saved or not.
QVector<SheetBlock> recordsheet(const QWidget *window);
// Prints the sheet on the program's printer.
bool printprospect(const QWidget *window);

// Asks "Print List?" and prints the grid's rows as a landscape list.
bool printlist(const FlexGrid &grid);

} // namespace prospectprint
} // namespace keldo
