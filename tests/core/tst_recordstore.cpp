// The record store: ids for New, writes by id, the contact stamp and the one-record view, for any kind.

#include "core/storage/database.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "helddatabase.h"
#include "programfolder.h"
#include "recordfixture.h"

#include <QTest>

#include <limits>

using namespace keldo;
using test::ProgramFolder;

class TestRecordStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kinds_data();
    void kinds();
    void takeid_data();
    void takeid();
    void writesonlyanexistingrecord();
    void stampcontact_data();
    void stampcontact();
    void stampinsideanoutertransaction();
    void onerecordview();
};

void TestRecordStore::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("notfound");
    QTest::addColumn<QString>("order");
    QTest::newRow("listing") << customerkind::listing << "That Listing Does Not Exist"
                             << "datelisted, last, first";
    QTest::newRow("prospect") << customerkind::prospect << "That Prospect Does Not Exist"
                              << "dateacquired, last, first";
    QTest::newRow("sold") << customerkind::sold << "That Customer Does Not Exist"
                          << "datesold, last, first";
}

// Each kind works on its own database and shared list, and says the system's own words.
void TestRecordStore::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, notfound);
    QFETCH(QString, order);
    ProgramFolder folder;
    const RecordStore store(kind);
    QCOMPARE(store.kind().notfound, notfound);
    QCOMPARE(store.kind().order.join(QStringLiteral(", ")), order);
    QVERIFY(store.database().path().endsWith(test::recordfile(kind)));
    test::addrecord(folder, kind, {{"id", 7}, {"last", "Lee"}});
    QVERIFY(store.exists(7));
    QVERIFY(!store.exists(8));
    QCOMPARE(store.read(7)->value("last").toString(), QString("Lee"));
    QVERIFY(!store.read(8));
    QVERIFY(!findrecordkind(9));
}

void TestRecordStore::takeid_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<QList<int>>("stored"); // ids already in the table
    QTest::addColumn<int>("expected");      // 0: no id
    QTest::newRow("counter ahead") << 10 << QList<int>{3, 4} << 11;
    QTest::newRow("counter behind the table") << 2 << QList<int>{3, 40} << 41;
    QTest::newRow("table at the last number") << 5 << QList<int>{6, std::numeric_limits<qint32>::max()} << 0;
}

// New's id comes from the counter, saved at once; a counter that fell behind the table goes on above
// the table's last id rather than handing out an id twice.
void TestRecordStore::takeid()
{
    QFETCH(int, counter);
    QFETCH(QList<int>, stored);
    QFETCH(int, expected);
    ProgramFolder folder;
    folder.sql("database.mdb", "UPDATE preference_table SET prospect_counter = ?", {counter});
    for (int id : stored)
        test::addrecord(folder, customerkind::prospect, {{"id", id}});
    const RecordStore store(customerkind::prospect);
    QString error;
    const std::optional<qint32> id = store.takeid(&error);
    if (expected == 0) {
        QVERIFY(!id);
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(id.value_or(0), expected);
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT prospect_counter FROM preference_table").toInt(), expected);
    // createwithnewid: the next id, stored with the values.
    const std::optional<qint32> next = store.createwithnewid({{"last", "New"}}, &error);
    QCOMPARE(next.value_or(0), expected + 1);
    QCOMPARE(test::storedfield(folder, customerkind::prospect, expected + 1, "last").toString(), QString("New"));
}

// A save goes into the record of the id given, and a record deleted elsewhere is reported, not made again.
void TestRecordStore::writesonlyanexistingrecord()
{
    ProgramFolder folder;
    test::addrecord(folder, customerkind::listing, {{"id", 1}, {"last", "Old"}});
    test::addrecord(folder, customerkind::listing, {{"id", 2}, {"last", "Other"}});
    const RecordStore store(customerkind::listing);
    QString error;
    QVERIFY(store.write(1, {{"last", "New"}}, &error));
    QCOMPARE(test::storedfield(folder, customerkind::listing, 1, "last").toString(), QString("New"));
    QCOMPARE(test::storedfield(folder, customerkind::listing, 2, "last").toString(), QString("Other"));
    QVERIFY(store.remove(1, &error));
    QVERIFY(!store.write(1, {{"last", "Again"}}, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error)); // gone, not failed
    QCOMPARE(folder.sqlvalue("listings.mdb", R"(SELECT COUNT(*) FROM "table")").toInt(), 1);
}

void TestRecordStore::stampcontact_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first entry") << ""
                                 << "Sent Letter"
                                 << "6/16/2025: Sent Letter\r\n";
    QTest::newRow("newest first") << "  5/1/2025: Called\r\n  "
                                  << " Sent Letter "
                                  << "6/16/2025: Sent Letter\r\n5/1/2025: Called\r\n";
}

// The letter batch's stamp: today as the last contact, the entry before the old history.
void TestRecordStore::stampcontact()
{
    QFETCH(QString, history);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ProgramFolder folder;
    test::addrecord(folder, customerkind::sold,
                    {{"id", 4}, {"contacthistory", history}, {"datelastcontact", "2025-05-01"}});
    const RecordStore store(customerkind::sold);
    QVERIFY(store.stampcontact(4, QDate(2025, 6, 16), text));
    QCOMPARE(test::storedfield(folder, customerkind::sold, 4, "contacthistory").toString(), expected);
    QCOMPARE(test::storedfield(folder, customerkind::sold, 4, "datelastcontact").toString(), QString("2025-06-16"));
    QString error;
    QVERIFY(!store.stampcontact(5, QDate(2025, 6, 16), text, &error));
    QCOMPARE(error, QString("That Customer Does Not Exist"));
}

// A stamp inside a batch's transaction is undone with it.
void TestRecordStore::stampinsideanoutertransaction()
{
    ProgramFolder folder;
    test::addrecord(folder, customerkind::prospect, {{"id", 1}});
    const RecordStore store(customerkind::prospect);
    {
        Transaction batch(store.database());
        QVERIFY(store.stampcontact(1, QDate(2025, 6, 16), "Sent Letter"));
    }
    QCOMPARE(test::storedfield(folder, customerkind::prospect, 1, "contacthistory").toString(), QString());
    {
        Transaction batch(store.database());
        QVERIFY(store.stampcontact(1, QDate(2025, 6, 16), "Sent Letter"));
        QVERIFY(batch.commit());
    }
    QCOMPARE(test::storedfield(folder, customerkind::prospect, 1, "contacthistory").toString(),
             QString("6/16/2025: Sent Letter\r\n"));
}

// Opening a record by id replaces the kind's view and list with the record alone; for an id that is
// gone the view stays that empty one-record view, and a table that cannot be read changes neither.
void TestRecordStore::onerecordview()
{
    ProgramFolder folder;
    test::addrecord(folder, customerkind::listing, {{"id", 1}});
    test::addrecord(folder, customerkind::listing, {{"id", 2}});
    const RecordStore store(customerkind::listing);
    QVERIFY(store.openonerecord(2));
    QCOMPARE(state().listings_rs.keys(), QVector<QVariant>{2});
    QCOMPARE(state().listings_sql, store.onerecordview(2));
    QString error = "stale";
    QVERIFY(!store.openonerecord(3, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(state().listings_rs.count(), 0);
    QCOMPARE(state().listings_sql.params, QVariantList{3});

    QVERIFY(store.openonerecord(2));
    {
        const test::HeldDatabase held(state().listings_db);
        QVERIFY(!store.openonerecord(1, &error));
    }
    QVERIFY2(error.contains("database is locked"), qPrintable(error));
    QCOMPARE(state().listings_rs.keys(), QVector<QVariant>{2});
    QCOMPARE(state().listings_sql, store.onerecordview(2));
}

QTEST_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
