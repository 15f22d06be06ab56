#pragma once

// The views of the address book and the criteria of its search window. Typed texts reach the query
// as bound values in the pattern language of core/storage/patternmatch.h.

#include "core/storage/database.h"
#include "core/storage/searchviews.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace keldo::addressviews {

// Every entry, by last name, then first name: the view of the first load of a run.
View defaultview();
// Every entry, by business name, then last and first name.
View alladdresses();
// Entries whose last name contains the typed name and whose city contains the typed city.
View quicksearch(const QString &name, const QString &city);

// The search window: its boxes in order, the criteria they make and the view of the filled ones
// (every entry with an id above 0, in the table's stored order).
QStringList searchboxes();
QVector<SearchCriterion> searchcriteria();
// The boxes are read from the window by their names.
View searchview(const QWidget *form);

} // namespace keldo::addressviews
