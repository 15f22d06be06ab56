#include "customerfixture.h"

#include "core/storage/sharedstate.h"

#include <QTest>

namespace keldo::test {

namespace {

struct KindFiles {
    const char *file;
    Database SharedState::*db;
    RecordList SharedState::*list;
};

KindFiles kindfiles(int kind)
{
    switch (kind) {
    case 1:
        return {"listings.mdb", &SharedState::listings_db, &SharedState::listings_rs};
    case 2:
        return {"prospect.mdb", &SharedState::prospect_db, &SharedState::prospect_rs};
    default:
        return {"sold.mdb", &SharedState::sold_db, &SharedState::sold_rs};
    }
}

} // namespace

void opencustomers(const ProgramFolder &folder, int kind, const QList<Customer> &customers)
{
    const KindFiles files = kindfiles(kind);
    int id = 0;
    for (const Customer &c : customers)
        folder.sql(QLatin1String(files.file),
                   QStringLiteral("INSERT INTO \"table\" (id, first, last, address, city, state, zip, "
                                  "includeinprinting) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {++id, c.first, c.last, c.address, c.city, c.state, c.zip, c.included ? 1 : 0});
    SharedState &s = state();
    const Database &db = s.*files.db;
    const View view{QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(db.quotedtable()), {}};
    QString error;
    if (!(s.*files.list).open(db, view, QStringLiteral("id"), &error))
        qFatal("customer list: %s", qPrintable(error));
}

QList<Customer> numberedcustomers(int count)
{
    QList<Customer> customers;
    for (int i = 1; i <= count; ++i)
        customers.append({QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i),
                          QStringLiteral("%1 Main St").arg(i), QStringLiteral("Lansing"), QStringLiteral("MI"),
                          QStringLiteral("4890%1").arg(i % 10), true});
    return customers;
}

} // namespace keldo::test
