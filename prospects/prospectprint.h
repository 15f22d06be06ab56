#pragma once

#include "core/recordwindow/recordsheet.h"

// The prospect window's record sheet: the customer, the home, the particulars with the types and the
// ticked features, from the window's boxes as they stand, saved or not. The list printout is the
// shared printgridlist.
namespace keldo::prospectprint {

QVector<SheetBlock> recordsheet(const QWidget *window);

} // namespace keldo::prospectprint
