/*
 * Writes a list of Customer values into the database of one customer kind and opens that kind's
 * list on them, and builds numbered lists of such customers for tests to pass in. opencustomers
 * must run after the program folder exists, since it writes through addrecord and then reads back
 * through the kind's RecordStore.
 */
#include "customerfixture.h"

#include "core/storage/recordstore.h"
#include "recordfixture.h"

namespace keldo::test {

void opencustomers(const ProgramFolder &folder, int kind, const QList<Customer> &customers)
{
    // The pre-increment gives the first customer id 1, the second id 2, and so on, in list order.
    int id = 0;
    for (const Customer &c : customers)
        addrecord(folder, kind,
                  {{QStringLiteral("id"), ++id},
                   {QStringLiteral("first"), c.first},
                   {QStringLiteral("last"), c.last},
                   {QStringLiteral("address"), c.address},
                   {QStringLiteral("city"), c.city},
                   {QStringLiteral("state"), c.state},
                   {QStringLiteral("zip"), c.zip},
                   {QStringLiteral("includeinprinting"), c.included ? 1 : 0}});
    // The view selects every id in id order, so the opened list holds each customer just written,
    // with the lowest id first.
    const RecordStore store(kind);
    const View view{QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(store.database().quotedtable()), {}};
    QString error;
    // qFatal ends the whole test run, not just the current test, so a list that fails to open
    // can't pass unnoticed.
    if (!store.list().open(store.database(), view, &error))
        qFatal("customer list: %s", qPrintable(error));
}

QList<Customer> numberedcustomers(int count)
{
    QList<Customer> customers;
    // The zip ends in the last digit of the number, so zips repeat every ten customers: customer 3
    // gets "48903" and customer 12 gets "48902".
    for (int i = 1; i <= count; ++i)
        customers.append({QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i),
                          QStringLiteral("%1 Main St").arg(i), QStringLiteral("Lansing"), QStringLiteral("MI"),
                          QStringLiteral("4890%1").arg(i % 10), true});
    return customers;
}

} // namespace keldo::test
