#pragma once

// The listing window's views, quick search and search criteria, as settings of the record-window
// engines.

#include "core/recordwindow/dateviews.h"
#include "core/recordwindow/flagpass.h"
#include "core/storage/quicksearch.h"
#include "core/storage/searchviews.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace keldo::listingviews {

// This Month, Last Month, Year to Date, All Listings, in the menu's order.
const QVector<DateViewItem> &dateviewitems();

View dateview(DatePeriod period, const QDate &today);

// The flag passes, with the day counts of the preferences in memory.
FlagPass birthdays();
FlagPass customerstocontact();
FlagPass expiring();

// The quick search of the name and city boxes.
View quicksearch(const QString &name, const QString &city);

// The listing search window: its base selection and its criteria in the order they join the query.
Condition searchbase();
const QVector<SearchCriterion> &searchcriteria();
// The boxes Clear Form empties, in order.
const QStringList &searchboxes();

} // namespace keldo::listingviews
