#pragma once

#include "core/storage/database.h"

#include <QString>

namespace keldo {

// The zip rows whose city begins with the typed text (blanks around it ignored, letter case ignored,
// the text taken literally), in the table's own order, the first one only.
View cityview(const Database &zipcodes, const QString &typed);

} // namespace keldo
