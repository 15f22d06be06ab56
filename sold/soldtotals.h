#pragma once

#include <QString>
#include <QStringList>

// The totals and averages of the money made on the sales a view lists, and the grid cells that
// depend on the sale's money and agency.
namespace keldo {

struct SaleTotals {
    int count = 0;
    double sales = 0, commission = 0, expenses = 0, net = 0;

    // One listed sale's stored amounts; a sale counts whatever its amounts are.
    void add(double sellingprice, double commission, double expenses, double netcommission);

    // Total Sold as a plain whole number, then sales, commission, expenses and net as money.
    QStringList totals() const;
    // The four sums divided by the count as money; empty when nothing is listed.
    QStringList averages() const;
};

// The Selling Price cell: "$" and the price when it is above 0, else nothing.
QString pricecell(double sellingprice);
// The Agency cell: the first of Listing Agent, Selling Agent, Listing & Selling Agent that is set.
QString agencycell(bool listing, bool selling, bool both);

} // namespace keldo
