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
    // A read that stopped part way is a failure, not the end of the sales.
    if (query.lastError().isValid()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    return sales;
}

View saletotalsquery(const View &view)
{
    // Sums need no order; a view written whole keeps its own, which may pick the rows (LIMIT).
    const View rows = view.unordered();
    return {QStringLiteral("SELECT COUNT(*), TOTAL(sellingprice), TOTAL(commission), TOTAL(expenses), "
                           "TOTAL(netcommission) FROM (%1)")
                .arg(rows.sql),
            rows.params};
}

std::optional<SaleTotals> saletotals(const Database &sold, const View &view, QString *error)
{
    const View statement = saletotalsquery(view);
    QSqlQuery query(sold.handle());
    query.setForwardOnly(true);
    query.prepare(statement.sql);
    for (const QVariant &value : statement.params)
        query.addBindValue(value);
    if (!query.exec() || !query.next()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    SaleTotals totals;
    totals.count = query.value(0).toInt();
    totals.sales = query.value(1).toDouble();
    totals.commission = query.value(2).toDouble();
    totals.expenses = query.value(3).toDouble();
    totals.net = query.value(4).toDouble();
    return totals;
}

} // namespace keldo
