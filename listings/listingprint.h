#pragma once

#include "core/recordwindow/recordsheet.h"

// The listing window's record sheet: the seller, the property and the listing terms, from the
// window's boxes as they stand, saved or not. The list printout is the shared printgridlist.
namespace keldo::listingprint {

QVector<SheetBlock> recordsheet(const QWidget *window);

} // namespace keldo::listingprint
