#pragma once

#include "sold/salesstore.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace keldo {

// One month of the sales graphs: labelled "M/YYYY" when it had a sale, " " when it had none.
struct MonthRow {
    QString label = QStringLiteral(" ");
    qint64 units = 0;
    double sales = 0;      // the selling prices added up
    double commission = 0; // the commissions added up (not the net)

    bool operator==(const MonthRow &other) const = default;
};

// The months from the first day of the beginning month to the last day of the ending month.
struct MonthRange {
    QDate first;
    QDate last;
    int months = 0; // the beginning month, the ending month and those between
};

// A year as the graphs take it from a box: the number the text begins with (text after it ignored),
// when it is a whole number from 1000 to 9999.
std::optional<int> readyear(const QString &text);

// The range from the beginning month and year to the ending ones (months 1 to 12); nothing when
// a month or year is not one or the end comes before the start.
std::optional<MonthRange> monthrange(int beginmonth, const QString &beginyear, int endmonth, const QString &endyear);

// One row per month of the range with the sales counted in it. A sale whose date is not a real date
// or lies outside the range is skipped.
QVector<MonthRow> monthrows(const MonthRange &range, const QVector<Sale> &sales);

// The month table of the sold database for the chosen range.
struct MonthTable {
    enum class Outcome { ok, invaliddates, nothingsold, failed };
    Outcome outcome = Outcome::ok;
    QVector<MonthRow> rows; // only when ok
    QString error;          // why the database could not be read, when failed
};
MonthTable monthtable(const Database &sold, int beginmonth, const QString &beginyear, int endmonth,
                      const QString &endyear);

} // namespace keldo
