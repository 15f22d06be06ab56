#pragma once

#include "core/storage/database.h"
#include "core/storage/exactsum.h"
#include "sold/soldtotals.h"

#include <QDate>
#include <QVector>

#include <optional>

namespace keldo {

// One closed sale as the graphs count it, its amounts read as the sold window's sums read them.
struct Sale {
    QDate datesold; // invalid when the stored text is not a real date
    StoredAmount sellingprice;
    StoredAmount commission;
};

// The sales of the sold database whose stored date lies from first to last, both included, in no
// particular order. Nothing (and the reason) when the database, or an amount in it, cannot be read.
std::optional<QVector<Sale>> salesbetween(const Database &sold, const QDate &first, const QDate &last,
                                          QString *error = nullptr);

// The number of sales a view lists and the sums and averages of their four amounts, read from those
// four columns alone. Nothing (and the reason) when the view cannot be read.
std::optional<SaleTotals> saletotals(const Database &sold, const View &view, QString *error = nullptr);
// The statement saletotals runs: the count, the four exact sums (exacttotal) and the four averages
// (moneyaverage) over the view's rows, in no order where the view's builder gave the view without its
// order.
View saletotalsquery(const View &view);

} // namespace keldo
