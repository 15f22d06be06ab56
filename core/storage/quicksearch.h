#pragma once

// The Quick Search frame of the record windows: records whose name fields contain the typed name
// and whose city field contains the typed city. The typed texts are bound values in the pattern
// language of core/storage/patternmatch.h ("Sm*th", "[!a]*"); letter case is ignored.

#include "core/storage/database.h"
#include "core/storage/views.h"

#include <QString>
#include <QStringList>

namespace keldo {

struct QuickSearchFields {
    QStringList namefields{QStringLiteral("last"), QStringLiteral("co_last")}; // any of them contains the name
    QStringList cityfields{QStringLiteral("city")};                            // any of them contains the city
    QStringList order{QStringLiteral("last"), QStringLiteral("first")};
};

// The view for the two typed texts; blanks around them are ignored and an empty text matches every
// record whose field holds text.
View quicksearchview(const Database &db, const QuickSearchFields &fields, const QString &name, const QString &city);

// Field contains the typed pattern, for any of the fields: "(typedlike("a", ?) OR typedlike("b", ?) ...)".
Condition containscondition(const QStringList &fields, const QString &typed);

} // namespace keldo
