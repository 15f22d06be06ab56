#pragma once

#include "core/storage/database.h"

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

} // namespace keldo
