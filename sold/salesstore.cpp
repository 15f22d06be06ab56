#include "sold/salesstore.h"

#include "core/storage/exactsum.h"
#include "core/storage/textrules.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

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
            *error = sqlitereason(query.lastError());
        return std::nullopt;
    }
    QVector<Sale> sales;
    while (query.next()) {
        const std::optional<StoredAmount> price = readamount(query.value(1), error);
        const std::optional<StoredAmount> commission = price ? readamount(query.value(2), error) : std::nullopt;
        if (!commission)
            return std::nullopt;
        sales.append(Sale{fromisodate(query.value(0).toString()), *price, *commission});
    }
    // A read that stopped part way is a failure, not the end of the sales.
    if (query.lastError().isValid()) {
        if (error)
            *error = sqlitereason(query.lastError());
        return std::nullopt;
    }
    return sales;
}

View saletotalsquery(const View &view)
{
    // The sums are exact, so need no order; a view written whole keeps its own, which may pick the rows
    // (LIMIT).
    const View rows = view.unordered();
    return {QStringLiteral("SELECT COUNT(*), %1(sellingprice), %1(commission), %1(expenses), %1(netcommission), "
                           "%2(sellingprice), %2(commission), %2(expenses), %2(netcommission) FROM (%3)")
                .arg(QLatin1String(exacttotalname), QLatin1String(moneyaveragename), rows.sql),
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
            *error = sqlitereason(query.lastError());
        return std::nullopt;
    }
    // A sum that is no number (amounts stored as infinite of both signs) comes back without a value.
    const auto sum = [&query](int column) {
        const QVariant value = query.value(column);
        return value.isNull() ? std::numeric_limits<double>::quiet_NaN() : value.toDouble();
    };
    return SaleTotals{
        query.value(0).toInt(),
        sum(1),
        sum(2),
        sum(3),
        sum(4),
        {query.value(5).toString(), query.value(6).toString(), query.value(7).toString(), query.value(8).toString()}};
}

} // namespace keldo
