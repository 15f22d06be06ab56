#include "sold/soldtotals.h"

#include "core/storage/textrules.h"

#include <cmath>

namespace keldo {

namespace {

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
    if (count <= 0)
        return {};
    return {sumtext(sales / count), sumtext(commission / count), sumtext(expenses / count), sumtext(net / count)};
}

void SaleSums::add(const QVariant &sellingprice, const QVariant &commission, const QVariant &expenses,
                   const QVariant &netcommission)
{
    ++count_;
    addamount(sums_[0], sellingprice);
    addamount(sums_[1], commission);
    addamount(sums_[2], expenses);
    addamount(sums_[3], netcommission);
}

void SaleSums::addamount(ExactSum &sum, const QVariant &amount)
{
    if (!sum.add(amount))
        summed_ = false; // the column was not read, or SQLite could not be asked what the text reads
}

std::optional<SaleTotals> SaleSums::totals() const
{
    if (!summed_)
        return std::nullopt;
    return SaleTotals{count_, sums_[0].value(), sums_[1].value(), sums_[2].value(), sums_[3].value()};
}

QString pricecell(double sellingprice)
{
    return sellingprice > 0 ? u'$' + numbertext(sellingprice) : QString();
}

QString agencycell(bool listing, bool selling, bool both)
{
    if (listing)
        return QStringLiteral("Listing Agent");
    if (selling)
        return QStringLiteral("Selling Agent");
    if (both)
        return QStringLiteral("Listing & Selling Agent");
    return QString();
}

} // namespace keldo
