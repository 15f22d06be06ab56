#pragma once

// The sold window's views and quick search, as settings of the record-window engines.

#include "core/recordwindow/dateviews.h"
#include "core/recordwindow/flagpass.h"
#include "core/storage/quicksearch.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace keldo::soldviews {

// Sold This Month, Sold Last Month, Sold this Year, All Customers.
const QVector<DateViewItem> &dateviewitems();

View dateview(DatePeriod period, const QDate &today);
// This year's sales, also those dated after today: the view of the first load in a run.
View defaultview(const QDate &today);

// The flag passes, with the day count of the preferences in memory.
FlagPass birthdays();
FlagPass customerstocontact();

// Sales whose last or co-last name contains the name and whose sold property's city contains the city.
View quicksearch(const QString &name, const QString &city);

} // namespace keldo::soldviews
