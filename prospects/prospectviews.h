#pragma once

// The prospect window's views, quick search and search criteria, as settings of the record-window
// engines.

#include "core/recordwindow/flagpass.h"
#include "core/storage/searchviews.h"
#include "core/storage/views.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace keldo::prospectviews {

// Every view but the flag views and the quick search lists by date acquired, then name.
const QStringList &dateorder();

// The hot prospects, installed by the window's first load of a run.
View defaultview();
// Every prospect.
View allprospects();

// The flag passes, with the day count of the preferences in memory.
FlagPass birthdays();
FlagPass prospectstocontact();

// The quick search of the name and city boxes.
View quicksearch(const QString &name, const QString &city);

// The prospect search window: its base selection and its criteria in the order they join the query.
Condition searchbase();
const QVector<SearchCriterion> &searchcriteria();

} // namespace keldo::prospectviews
