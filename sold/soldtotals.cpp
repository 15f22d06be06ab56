#include "sold/soldtotals.h"

#include "core/storage/textrules.h"

namespace keldo {

void SaleTotals::add(double sellingprice, double com, double exp, double netcommission)
{
    ++count;
    sales += sellingprice;
    commission += com;
    expenses += exp;
    net += netcommission;
}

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
