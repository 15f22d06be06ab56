/*
 * Keeps running sums of the sales a view lists and turns them into the grid's total and average
 * texts, and formats two cells of each row. SaleSums::add is called once per row; it feeds each of
 * the four amounts to that column's ExactSum and CentsSum. After the rows, SaleSums::totals()
 * copies the count, the sums and the averages into a SaleTotals, or returns nothing if any amount
 * failed to read. SaleTotals then turns its numbers into text, using one fixed text for any sum
 * that is not finite.
 */
#include "sold/soldtotals.h"

#include "core/storage/textrules.h"

#include <cmath>

namespace keldo {

namespace {

// std::isfinite is false for both infinity and NaN, so either one shows the fixed text instead of
// being formatted as money.
QString sumtext(double sum)
{
    return std::isfinite(sum) ? moneytext(sum) : QStringLiteral("too large to show");
}

} // namespace

QStringList SaleTotals::totals() const
{
    return {QString::number(count), sumtext(sales), sumtext(commission), sumtext(expenses), sumtext(net)};
}

QStringList SaleTotals::averages() const
{
    // With no rows the result is an empty list, and the stored average texts are never read.
    if (count <= 0)
        return {};
    const std::array<double, 4> sums{sales, commission, expenses, net};
    QStringList texts;
    for (std::size_t i = 0; i < sums.size(); ++i)
        texts << (std::isfinite(sums[i]) ? average[i] : sumtext(sums[i]));
    return texts;
}

void SaleSums::add(const QVariant &sellingprice, const QVariant &commission, const QVariant &expenses,
                   const QVariant &netcommission)
{
    // The count rises before any amount is read, so a sale is counted even when some of its
    // amounts add nothing.
    ++count_;
    addamount(0, sellingprice);
    addamount(1, commission);
    addamount(2, expenses);
    addamount(3, netcommission);
}

void SaleSums::addamount(int column, const QVariant &amount)
{
    const std::optional<StoredAmount> read = readamount(amount);
    // summed_ never returns to true, but later rows still add to the other columns. totals() gives
    // nothing from then on.
    if (!read) {
        summed_ = false; // the column was not read, or SQLite could not be asked what the text reads
        return;
    }
    // Both accumulators receive the same value, so a column's sum and its average always cover the
    // same amounts.
    sums_[column].add(*read);
    cents_[column].add(*read);
}

std::optional<SaleTotals> SaleSums::totals() const
{
    if (!summed_)
        return std::nullopt;
    // Indexes 0 to 3 follow the argument order of add: selling price, commission, expenses, net.
    return SaleTotals{
        count_,
        sums_[0].value(),
        sums_[1].value(),
        sums_[2].value(),
        sums_[3].value(),
        {cents_[0].average(count_), cents_[1].average(count_), cents_[2].average(count_), cents_[3].average(count_)}};
}

QString pricecell(double sellingprice)
{
    // A price of 0 or below gives an empty cell. For example, 1500 gives "$" followed by
    // numbertext(1500).
    return sellingprice > 0 ? u'$' + numbertext(sellingprice) : QString();
}

QString agencycell(bool listing, bool selling, bool both)
{
    // The checks run in a fixed order, so if listing and both are both set, the cell reads
    // "Listing Agent".
    if (listing)
        return QStringLiteral("Listing Agent");
    if (selling)
        return QStringLiteral("Selling Agent");
    if (both)
        return QStringLiteral("Listing & Selling Agent");
    return QString();
}

} // namespace keldo
