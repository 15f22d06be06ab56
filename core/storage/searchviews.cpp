/*
 * Turns search criteria and what their controls hold into SQL conditions whose values are bound as
 * parameters. criterioncondition makes one alternative per field and joins them with OR through
 * anyof. searchview then adds each condition in use to the base with AND and passes the result to
 * selectview.
 */
#include "core/storage/searchviews.h"

#include "core/storage/quicksearch.h"
#include "core/storage/textrules.h"

namespace keldo {

namespace {

Condition anyof(const QVector<Condition> &alternatives)
{
    Condition any;
    QStringList parts;
    for (const Condition &one : alternatives) {
        parts << u'(' + one.sql + u')';
        any.params << one.params;
    }
    // One alternative stays "(a)", two become "((a) OR (b))"; the parameters are appended in the
    // same order as their placeholders.
    any.sql = parts.size() == 1 ? parts.first() : u'(' + parts.join(QStringLiteral(" OR ")) + u')';
    return any;
}

} // namespace

Condition criterioncondition(const SearchCriterion &criterion, const CriterionValues &values)
{
    // A criterion with no fields is never in use, whatever its boxes hold.
    if (criterion.fields.isEmpty())
        return {};
    QVector<Condition> alternatives;
    switch (criterion.kind) {
    case SearchCriterion::Text:
        if (values.text.isEmpty())
            return {};
        return containscondition(criterion.fields, values.text);
    case SearchCriterion::DateRange: {
        const auto first = parsedate(values.text);
        const auto last = parsedate(values.text2);
        // If either box is not a date, the criterion is left out rather than half applied.
        if (!first || !last)
            return {};
        for (const QString &field : criterion.fields)
            alternatives << dayspan(field, *first, *last);
        break;
    }
    case SearchCriterion::NumberRange: {
        const QString low = trimblanks(values.text);
        const QString high = trimblanks(values.text2);
        if (low.isEmpty() || high.isEmpty())
            return {};
        // Each field gives "field >= ? AND field <= ?" and binds the low number and then the high
        // one.
        for (const QString &field : criterion.fields)
            alternatives << Condition{sqlname(field) + QStringLiteral(" >= ? AND ") + sqlname(field)
                                          + QStringLiteral(" <= ?"),
                                      {readnumber(low), readnumber(high)}};
        break;
    }
    case SearchCriterion::Checked:
        if (!values.checked)
            return {};
        for (const QString &field : criterion.fields)
            alternatives << Condition{sqlname(field) + QStringLiteral(" = 1"), {}};
        break;
    }
    return anyof(alternatives);
}

View searchview(const Database &db, const Condition &base, const QVector<SearchCriterion> &criteria,
                const CriterionReader &read, const QStringList &order)
{
    Condition where = base;
    for (const SearchCriterion &criterion : criteria) {
        const Condition one = criterioncondition(criterion, read(criterion));
        // Criteria not in use are skipped, so no stray AND appears; when the base is empty, the
        // first criterion starts the text without one.
        if (one.isempty())
            continue;
        where.sql += (where.sql.isEmpty() ? QString() : QStringLiteral(" AND ")) + one.sql;
        where.params << one.params;
    }
    // In the table's own order the table is read straight through: most criteria are "contains" tests
    // that no index serves, and a date range walked through its index would fetch most of the rows one
    // by one and then sort them back into the table's order.
    const bool tableorder = order == QStringList{QStringLiteral("id")};
    return selectview(db, where, order, Ordering::ByIndex, tableorder ? TableRead::Straight : TableRead::AnyIndex);
}

} // namespace keldo
