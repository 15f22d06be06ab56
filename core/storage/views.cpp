#include "core/storage/views.h"

#include "core/storage/textrules.h"

#include <algorithm>

namespace keldo {

namespace {
// Dates before this one are "no date" to every view, as the shipped queries have always said.
const QDate nodatebefore(1800, 1, 1);
} // namespace

QString sqlname(const QString &field)
{
    return quotedname(field);
}

QString sqlnames(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted << sqlname(field);
    return quoted.join(QStringLiteral(", "));
}

QString orderclause(const QStringList &fields, Ordering ordering)
{
    if (fields.isEmpty())
        return QString();
    if (ordering == Ordering::ByIndex)
        return QStringLiteral(" ORDER BY ") + sqlnames(fields);
    QStringList terms;
    for (const QString &field : fields)
        terms << u'+' + sqlname(field);
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

Condition hasdate(const QString &field)
{
    // Text comparison: "1800-01-01 10:00" is after the bound, as a time on that day was in the old files.
    return {sqlname(field) + QStringLiteral(" > ?"), {isodate(nodatebefore)}};
}

Condition dayspan(const QString &field, const QDate &first, const QDate &last)
{
    // Stored dates are four-digit years, so bounds outside them are open ends (ISO text past year
    // 9999 would no longer sort as a date).
    const QDate earliest(1, 1, 1), latest(9999, 12, 31);
    Condition condition;
    QStringList parts{sqlname(field) + QStringLiteral(" IS NOT NULL")};
    if (first.isValid() && first > earliest) {
        parts << sqlname(field) + QStringLiteral(" >= ?");
        condition.params << isodate(std::min(first, latest));
    }
    if (last.isValid() && last < latest) {
        // Before the next day, so that a stored time of day on the last day is still inside.
        parts << sqlname(field) + QStringLiteral(" < ?");
        condition.params << isodate(std::max(last, earliest).addDays(1));
    }
    if (parts.size() > 1)
        parts.removeFirst();
    condition.sql = parts.join(QStringLiteral(" AND "));
    return condition;
}

View selectview(const Database &db, const Condition &where, const QStringList &order, Ordering ordering, TableRead read)
{
    View view;
    view.unorderedsql = QStringLiteral("SELECT * FROM ") + db.quotedtable();
    if (read == TableRead::Straight)
        view.unorderedsql += QStringLiteral(" NOT INDEXED");
    if (!where.isempty())
        view.unorderedsql += QStringLiteral(" WHERE ") + where.sql;
    view.sql = view.unorderedsql + orderclause(order, ordering);
    view.params = where.params;
    return view;
}

DateSpan periodspan(DatePeriod period, const QDate &today)
{
    const QDate monthstart(today.year(), today.month(), 1);
    switch (period) {
    case DatePeriod::All:
        return {};
    case DatePeriod::ThisMonth:
        return {monthstart, monthstart.addDays(monthstart.daysInMonth() - 1)};
    case DatePeriod::LastMonth: {
        const QDate first = monthstart.addMonths(-1);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case DatePeriod::YearToDate:
        return {QDate(today.year(), 1, 1), today};
    case DatePeriod::SinceYearStart:
        return {QDate(today.year(), 1, 1), QDate()};
    }
    return {};
}

View dateview(const Database &db, const QString &maindate, DatePeriod period, const QDate &today,
              const QStringList &order)
{
    if (period == DatePeriod::All)
        return selectview(db, hasdate(maindate), order);
    const DateSpan span = periodspan(period, today);
    return selectview(db, dayspan(maindate, span.first, span.last), order);
}

} // namespace keldo
