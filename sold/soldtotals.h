#pragma once

#include "core/storage/exactsum.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

// The totals and averages of the money made on the sales a view lists, and the grid cells that
// depend on the sale's money and agency.
namespace keldo {

struct SaleTotals {
    int count = 0;
    double sales = 0, commission = 0, expenses = 0, net = 0;
    // The averages of sales, commission, expenses and net as money text: each the exact average of the
    // amounts as they show (CentsSum), not the sum divided.
    std::array<QString, 4> average;

    // Total Sold as a plain whole number, then sales, commission, expenses and net as money; a sum that
    // passes the largest number a double holds (or of amounts stored as infinite) is "too large to show".
    QStringList totals() const;
    // The four averages; "too large to show" where the sum is; empty when nothing is listed.
    QStringList averages() const;
};

// The count, the four sums and the four averages kept sale by sale while a view's rows are read, each
// sum exact and rounded once (ExactSum), each average of the amounts' cents (CentsSum): the figures of
// the statement over the same rows, in any order.
class SaleSums {
public:
    // One listed sale's stored amounts as read; a sale counts whatever its amounts are, an amount
    // without a value adds nothing, and one stored as text or bytes adds its leading number.
    void add(const QVariant &sellingprice, const QVariant &commission, const QVariant &expenses,
             const QVariant &netcommission);
    // Nothing when an amount was not read, or could not be read as a number.
    std::optional<SaleTotals> totals() const;

private:
    void addamount(int column, const QVariant &amount);

    int count_ = 0;
    std::array<ExactSum, 4> sums_;
    std::array<CentsSum, 4> cents_;
    bool summed_ = true;
};

// The Selling Price cell: "$" and the price when it is above 0, else nothing.
QString pricecell(double sellingprice);
// The Agency cell: the first of Listing Agent, Selling Agent, Listing & Selling Agent that is set.
QString agencycell(bool listing, bool selling, bool both);

} // namespace keldo
