#pragma once

// The listing window's printouts: the record sheet of the listing on screen and the list of the grid.

#include "core/recordwindow/listprintout.h"
#include "core/recordwindow/recordsheet.h"

class QWidget;

namespace keldo {

class FlexGrid;

namespace listingprint {

// The three blocks of the sheet (seller, property, listing terms) from the window's boxes as they
// stand, saved or not.
QVector<SheetBlock> recordsheet(const QWidget *window);
// Prints the sheet on the program's printer.
bool printlisting(const QWidget *window);

// Asks "Print List?" and prints the grid's rows as a landscape list.
bool printlistings(const FlexGrid &grid);

} // namespace listingprint
} // namespace keldo
