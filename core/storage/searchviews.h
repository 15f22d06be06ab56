#pragma once

// The search windows' queries: a table of criteria, each naming its boxes and the fields it is
// matched against, turned into one selection of the filled criteria joined by AND. Texts, dates and
// numbers reach the query as bound values only.

#include "core/storage/database.h"
#include "core/storage/views.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace keldo {

struct SearchCriterion {
    enum Kind {
        // In use when the box is not empty (blanks alone count); any field contains the trimmed text.
        Text,
        // In use when both boxes read as dates; any field's day lies between them, both included.
        DateRange,
        // In use when both boxes hold more than blanks; any field lies between the two numbers read
        // from them (0 for a box that does not begin with one), both included.
        NumberRange,
        // In use when the check box is ticked; any field is true.
        Checked,
    };
    Kind kind = Text;
    QString box;  // the control's objectName; the first box of a range
    QString box2; // the second box of a range
    QStringList fields;
};

// What a criterion's controls hold.
struct CriterionValues {
    QString text;
    QString text2;
    bool checked = false;
};

// The criterion's condition, or an empty one when it is not in use.
Condition criterioncondition(const SearchCriterion &criterion, const CriterionValues &values);

using CriterionReader = std::function<CriterionValues(const SearchCriterion &)>;

// The base selection AND every criterion in use, in the table's order. The records come in the
// table's own order, the order they were added in (by key); without it the database would hand them
// out in the order of whichever index it chose. In that order the table is read straight through,
// without its indexes.
View searchview(const Database &db, const Condition &base, const QVector<SearchCriterion> &criteria,
                const CriterionReader &read, const QStringList &order = {QStringLiteral("id")});

} // namespace keldo
