#include "sold/soldtotals.h"

#include "core/storage/textrules.h"

namespace keldo {

QStringList SaleTotals::totals() const
{
    return {QString::number(count), moneytext(sales), moneytext(commission), moneytext(expenses), moneytext(net)};
}

QStringList SaleTotals::averages() const
{
    if (count <= 0)
        return {};
    return {moneytext(sales / count), moneytext(commission / count), moneytext(expenses / count),
            moneytext(net / count)};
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

void SaleSums::addamount(SqlTotal &sum, const QVariant &amount)
{
    if (!amount.isValid()) {
        summed_ = false; // the column was not read
        return;
    }
    if (amount.isNull())
        return;
    switch (amount.typeId()) {
    case QMetaType::Double:
        sum.add(amount.toDouble());
        break;
    case QMetaType::LongLong:
        sum.add(amount.toLongLong());
        break;
    default:
        summed_ = false;
    }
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
