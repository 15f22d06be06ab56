#pragma once

#include "core/recordwindow/recordsheet.h"

// The sold window's record sheet, from the sale on screen (its boxes, check boxes and net-commission
// label as they stand, saved or not): Seller, Property Sold and Money Made on the left; You Are...,
// the other agents and the contact dates on the right. The list printout is the shared printgridlist.
namespace keldo::soldprint {

QVector<SheetBlock> recordsheet(const QWidget *window);

} // namespace keldo::soldprint
