#pragma once

// The search windows' side of the search criteria: the criteria read from the boxes of a window,
// the boxes emptied, and what a search found reported.

#include "core/storage/searchviews.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

namespace keldo {

// The search view, reading the controls of a window by their objectName (line edits, combo boxes,
// check boxes).
View searchview(const Database &db, const Condition &base, const QVector<SearchCriterion> &criteria,
                const QWidget *form, const QStringList &order = {QStringLiteral("id")});
CriterionValues readcriterion(const QWidget *form, const SearchCriterion &criterion);
// Empties the named boxes, in order.
void clearboxes(QWidget *form, const QStringList &names);

// What a search found, as the search windows report it: "N Records Found", or the window's text for
// nothing found; both titled "Search Results".
void reportsearch(int found, const QString &nonetext, QWidget *parent = nullptr);

} // namespace keldo
