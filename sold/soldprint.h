#pragma once

#include "core/recordwindow/recordsheet.h"

class QWidget;

namespace keldo {
class FlexGrid;
}

// The sold window's printouts: the sale on screen (its boxes, check boxes and net-commission label
// as they stand, saved or not) and the grid as a landscape list.
namespace keldo::soldprint {

// The blocks of the record sheet: Seller, Property Sold and Money Made on the left; You Are..., the
// other agents and the contact dates on the right.
QVector<SheetBlock> recordsheet(const QWidget *window);

bool printcustomer(const QWidget *window);
// Asks "Print List?" first; prints only on OK.
bool printlist(const FlexGrid &grid);

} // namespace keldo::soldprint
