#pragma once

#include "core/storage/database.h"

#include <QString>

namespace keldo {

// The zip rows whose city begins with the typed text (blanks around it ignored, letter case ignored,
// the text taken literally), the first one only. With a state typed, rows of that state come first
// and among them rows of the typed zip; with no state, rows of the typed zip; else the table's own
// order.
View cityview(const Database &zipcodes, const QString &typed, const QString &typedstate = QString(),
              const QString &typedzip = QString());

} // namespace keldo
