#pragma once

#include "core/storage/recordimport.h"

namespace keldo {

class RecordWindow;
struct RecordSetup;

// A window's records as an import takes them from a file: each column named by its field, each text
// taken by the field's rule as the box would take it, dates checked as a save checks them. What a
// row leaves empty, or a file does not name, is what New puts into a new record.
ImportRules importrules(const RecordSetup &setup);

// The window's Import: a comma-separated file chosen, read and checked, the count confirmed, every
// row stored under a new id or none, and the window's view shown again.
void importrecords(RecordWindow &window);

} // namespace keldo
