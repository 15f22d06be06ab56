#include "sold/salesstore.h"

#include "core/storage/textrules.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace keldo {

namespace {

// The view's text without the ORDER BY at its end, when that is a plain list of columns: sums need no
// order, and SQLite would still sort the rows of a subquery before summing them.
QString unordered(const QString &sql)
{
    static const QRegularExpression trailingorder(
        QStringLiteral(R"(\s+ORDER\s+BY\s+(?:"[^"]*"|\[[^\]]*\]|\w+)(?:\s+(?:ASC|DESC))?)"
                       R"((?:\s*,\s*(?:"[^"]*"|\[[^\]]*\]|\w+)(?:\s+(?:ASC|DESC))?)*\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = sql;
    return text.remove(trailingorder);
}

} // namespace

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

std::optional<SaleTotals> saletotals(const Database &sold, const View &view, QString *error)
{
    QSqlQuery query(sold.handle());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT COUNT(*), TOTAL(sellingprice), TOTAL(commission), TOTAL(expenses), "
                                 "TOTAL(netcommission) FROM (%1)")
                      .arg(unordered(view.sql)));
    for (const QVariant &value : view.params)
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
