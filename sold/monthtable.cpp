/*
 * Turns a chosen month range and the sold records into one row per month. readyear and monthrange
 * check the inputs and build a MonthRange, salesbetween fetches the sales between its first and
 * last days, and monthrows buckets them by month. The outcomes are tried in order: invalid dates,
 * a read failure, then nothing sold.
 */
#include "sold/monthtable.h"

#include "core/storage/exactsum.h"
#include "core/storage/textrules.h"
#include "core/ui/routines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace keldo {

std::optional<int> readyear(const QString &text)
{
    // Bounded so that a range can never ask for more than about a hundred thousand months.
    const double year = readnumber(text);
    if (year != std::floor(year) || year < 1000 || year > 9999)
        return std::nullopt;
    return static_cast<int>(year);
}

std::optional<MonthRange> monthrange(int beginmonth, const QString &beginyear, int endmonth, const QString &endyear)
{
    const std::optional<int> by = readyear(beginyear);
    const std::optional<int> ey = readyear(endyear);
    if (!by || !ey || beginmonth < 1 || beginmonth > 12 || endmonth < 1 || endmonth > 12)
        return std::nullopt;
    // November 2023 to February 2024 gives 12 * 1 + (2 - 11) + 1 = 4 months. An end before the
    // start gives less than 1.
    const int months = 12 * (*ey - *by) + (endmonth - beginmonth) + 1;
    if (months < 1)
        return std::nullopt;
    const QDate endfirst(*ey, endmonth, 1);
    // The last day of the ending month is the bound, so sales on that day are counted.
    return MonthRange{QDate(*by, beginmonth, 1), QDate(*ey, endmonth, daysinmonth(endfirst)), months};
}

QVector<MonthRow> monthrows(const MonthRange &range, const QVector<Sale> &sales)
{
    QVector<MonthRow> rows(range.months);
    // Added up as the sold window's totals are, so a month's bar is the same sum whatever the order.
    std::vector<std::array<ExactSum, 2>> sums(static_cast<size_t>(range.months));
    for (const Sale &sale : sales) {
        const QDate &d = sale.datesold;
        // This check also keeps k within 0 to months - 1.
        if (!d.isValid() || d < range.first || d > range.last)
            continue;
        // With the range starting in November 2023, a sale in January 2024 gives 12 * 1 + (1 - 11)
        // = 2, the third row.
        const int k = 12 * (d.year() - range.first.year()) + (d.month() - range.first.month());
        MonthRow &row = rows[k];
        // A month without a sale keeps its " " label, so its bar draws no label.
        row.label = QStringLiteral("%1/%2").arg(d.month()).arg(d.year());
        ++row.units;
        sums[static_cast<size_t>(k)][0].add(sale.sellingprice);
        sums[static_cast<size_t>(k)][1].add(sale.commission);
    }
    for (qsizetype k = 0; k < rows.size(); ++k) {
        rows[k].sales = sums[static_cast<size_t>(k)][0].value();
        rows[k].commission = sums[static_cast<size_t>(k)][1].value();
    }
    return rows;
}

MonthTable monthtable(const Database &sold, int beginmonth, const QString &beginyear, int endmonth,
                      const QString &endyear)
{
    const std::optional<MonthRange> range = monthrange(beginmonth, beginyear, endmonth, endyear);
    if (!range)
        return {MonthTable::Outcome::invaliddates, {}, {}};
    QString error;
    const std::optional<QVector<Sale>> sales = salesbetween(sold, range->first, range->last, &error);
    if (!sales)
        return {MonthTable::Outcome::failed, {}, error};
    QVector<MonthRow> rows = monthrows(*range, *sales);
    // This also catches a fetch whose sales all had invalid dates or fell outside the range.
    const bool anysale = std::any_of(rows.cbegin(), rows.cend(), [](const MonthRow &row) { return row.units > 0; });
    if (!anysale)
        return {MonthTable::Outcome::nothingsold, {}, {}};
    return {MonthTable::Outcome::ok, rows, {}};
}

} // namespace keldo
