#pragma once

// The flag passes as the record windows offer them: the marking, the caption shown while it runs
// and the message for nothing found.

#include "core/storage/flagstore.h"

#include <QString>

namespace keldo {

struct FlagPass : FlagMarking {
    QString caption;
    QString nonetext;
};

// The Birthdays pass of a customer table: the person's or the co-person's birthday this week, by name.
FlagPass birthdaypass(const QString &caption, const QString &resetfield);
// The to-Contact pass: a next-contact day within days of today, by that day and name.
FlagPass contactpass(const QString &caption, const QString &resetfield, double days, const QString &nonetext);

} // namespace keldo
