#pragma once

#include "core/storage/database.h"
#include "sold/soldtotals.h"

#include <QDate>
#include <QVector>

#include <optional>

namespace keldo {

// One closed sale as the graphs count it.
struct Sale {
    QDate datesold; // invalid when the stored text is not a real date
    double sellingprice = 0;
    double commission = 0;
};

// The sales of the sold database whose stored date lies from first to last, both included, in no
// particular order. Nothing (and the reason) when the database cannot be read.
std::optional<QVector<Sale>> salesbetween(const Database &sold, const QDate &first, const QDate &last,
                                          QString *error = nullptr);

// The number of sales a view lists and the sums of their four amounts, read from those four columns
// alone. Nothing (and the reason) when the view cannot be read.
std::optional<SaleTotals> saletotals(const Database &sold, const View &view, QString *error = nullptr);
// The statement saletotals runs: the count and the four exact sums (exacttotal) over the view's rows,
// in no order where the view's builder gave the view without its order.
View saletotalsquery(const View &view);

} // namespace keldo
