#pragma once

#include "core/recordwindow/listprintout.h"

class QWidget;

namespace keldo {

// The address book's printouts on the program's printer. Both print what the window shows, never
// what is stored.
namespace addressprint {

// The ten lines of the entry in the boxes, size 11 in the printer's face, from the top-left corner.
// The notes and the id are not printed. False when the job failed.
bool printaddress(const QWidget *window);
// Where Print List places the grid's columns.
ListLayout listlayout();

} // namespace addressprint
} // namespace keldo
