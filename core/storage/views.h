#pragma once

// The SQL pieces every view and search of the record tables builds from, and the views chosen by a
// table's main date (date listed, date acquired, date sold). Date columns hold ISO text ("2025-03-07",
// some tables with a time after it) or NULL; bounds are always bound values, never SQL text.

#include "core/storage/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace keldo {

// A WHERE fragment and the values for its placeholders, in order.
struct Condition {
    QString sql;
    QVariantList params;

    bool isempty() const { return sql.isEmpty(); }
};

// A column name quoted for SQL text.
QString sqlname(const QString &field);
// "a, b, c" with each name quoted; empty text for no names.
QString sqlnames(const QStringList &fields);

// The field holds a date after 1 January 1800: the selection of every view that asks for a date.
Condition hasdate(const QString &field);
// The field's day lies from first to last, both included; a time of day after the date still counts
// for its day. An invalid end leaves that side open; with both open, any date matches.
Condition dayspan(const QString &field, const QDate &first, const QDate &last);

// How a view's rows come in order. By index: SQLite may walk an index of the order's fields and
// fetch each row from the table as it goes, which pays when the condition is a range of that index.
// By sort: the table is read in its own order and the matches sorted, much faster when the condition
// is no index range (every row would be fetched one by one through the index otherwise).
enum class Ordering { ByIndex, BySort };

// " ORDER BY a, b" or empty text, by index or by sort ("+a" is the same value, but no index's).
QString orderclause(const QStringList &fields, Ordering ordering = Ordering::ByIndex);

// How the table is read: through any index SQLite picks, or straight through without its indexes
// (NOT INDEXED), which pays when no index would pick few rows.
enum class TableRead { AnyIndex, Straight };

// "SELECT * FROM <table> WHERE <condition> ORDER BY <order>", and beside it the same without the
// ORDER BY (View::unordered()).
View selectview(const Database &db, const Condition &where, const QStringList &order = {},
                Ordering ordering = Ordering::ByIndex, TableRead read = TableRead::AnyIndex);

// The periods of the date views.
enum class DatePeriod {
    All,            // every record with a main date
    ThisMonth,      // first to last day of today's month
    LastMonth,      // first to last day of the month before (January goes back to December)
    YearToDate,     // 1 January of today's year to today
    SinceYearStart, // 1 January of today's year on, no upper bound
};

struct DateSpan {
    QDate first; // invalid: open
    QDate last;  // invalid: open
};

DateSpan periodspan(DatePeriod period, const QDate &today);
// The view of one period on the main date, ordered as given.
View dateview(const Database &db, const QString &maindate, DatePeriod period, const QDate &today,
              const QStringList &order);

} // namespace keldo
