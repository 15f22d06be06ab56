#include "sold/salesstore.h"

#include "core/storage/textrules.h"

#include <QSqlError>
#include <QSqlQuery>

namespace keldo {

std::optional<QVector<Sale>> salesbetween(const Database &sold, const QDate &first, const QDate &last, QString *error)
{
    QSqlQuery query(sold.handle());
    query.setForwardOnly(true);
    // Dates are stored as ISO text, so the range compares as text (and uses the date index).
    query.prepare(QStringLiteral("SELECT datesold, sellingprice, commission FROM %1 WHERE datesold >= ? AND "
                                 "datesold <= ?")
                      .arg(sold.quotedtable()));
    query.addBindValue(isodate(first));
    query.addBindValue(isodate(last));
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QVector<Sale> sales;
    while (query.next())
        sales.append(
            Sale{fromisodate(query.value(0).toString()), query.value(1).toDouble(), query.value(2).toDouble()});
    return sales;
}

} // namespace keldo
