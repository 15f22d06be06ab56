#pragma once

#include "core/storage/views.h"

namespace keldo {

// An item of the Quick Search menu that shows a date view.
struct DateViewItem {
    const char *name;    // the menu item's objectName
    const char *text;    // its caption
    const char *caption; // the window's caption under the view
    DatePeriod period;
};

} // namespace keldo
