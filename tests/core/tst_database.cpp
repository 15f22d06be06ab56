#include "core/storage/database.h"
#include "core/storage/exactsum.h"
#include "core/storage/outsidefile.h"
#include "core/storage/patternmatch.h"
#include "core/storage/recordstore.h"
#include "core/storage/schema.h"
#include "core/storage/sharedstate.h"
#include "core/storage/testseams.h"
#include "decimalsum.h"
#include "helddatabase.h"
#include "nonfiles.h"
#include "programfolder.h"
#include "recordfixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <linux/magic.h>
#include <numeric>
#include <random>
#include <sys/statfs.h>
#include <unistd.h>

using namespace keldo;

class TestDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openfailures_data();
    void openfailures();
    void swappedfileisrefused_data();
    void swappedfileisrefused();
    void viewbindsparametersagain();
    void cursorclampsatbothends();
    void changesbykey();
    void recordthatcannotbereadsayswhy();
    void requerykeepsthecurrentrecord();
    void storedrowsreadasthedriver_data();
    void storedrowsreadasthedriver();
    void storedrowskeepkeysandcolumns();
    void storedrowsofalongread();
    void storedrowssaywhetherthereadended();
    void mapsizefollowsthefilesystem_data();
    void mapsizefollowsthefilesystem();
    void mapsizeasthesystemtellsit();
    void cutfilestopsthereadwithoutamap();
    void exactsum_data();
    void exactsum();
    void functionsoneveryconnection();
    void transactionrollsbackunlesscommitted();
    void olderfilesareupgraded_data();
    void olderfilesareupgraded();
    void newerfileisrefused();
    void nestedtransactions_data();
    void nestedtransactions();
    void inserterkeepsvaluesbound();
    void failurewordsfollowthecause_data();
    void failurewordsfollowthecause();

private:
    static void verifymapsizes(bool mapped);
    // The seven databases the start-up opened.
    static QVector<const Database *> opened()
    {
        const SharedState &s = state();
        return {&s.pref_db, &s.listings_db, &s.address_db, &s.prospect_db, &s.sold_db, &s.zipcode_db, &s.message_db};
    }
    static void addlisting(test::ProgramFolder &folder, int id, const QString &last, const QString &city = {})
    {
        test::addrecord(folder, customerkind::listing, {{"id", id}, {"first", "Ann"}, {"last", last}, {"city", city}});
    }
};

void TestDatabase::openfailures_data()
{
    QTest::addColumn<QString>("content"); // empty: no file at all
    QTest::addColumn<QString>("table");
    QTest::newRow("missing file") << QString() << "table";
    QTest::newRow("not a database") << "this is not SQLite"
                                    << "table";
    QTest::newRow("table missing") << "copy"
                                   << "no_such_table";
}

void TestDatabase::openfailures()
{
    QFETCH(QString, content);
    QFETCH(QString, table);
    test::ProgramFolder folder(false);
    const QString path = folder.datapath("trial.mdb");
    if (content == "copy")
        QFile::copy(folder.datapath("listings.mdb"), path);
    else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    Database db;
    QString error;
    QVERIFY(!db.open(path, table, &error));
    QVERIFY(!db.isopen());
    QVERIFY2(error.contains("trial.mdb"), qPrintable(error));
    QCOMPARE(QFile::exists(path), !content.isEmpty());
}

// A database file swapped for a pipe or a device by another program, after the look at the path and
// before the open, is refused and named: whether the swap comes before the check of the file or between
// that check and the database engine's own open of the path, also when the file is put back before
// what the engine opened is checked. A copy put in its place is refused too: changes saved into it
// would be lost when it is swapped back.
void TestDatabase::swappedfileisrefused_data()
{
    QTest::addColumn<int>("at");   // the how-manieth point where a swap can happen
    QTest::addColumn<int>("back"); // where the file is put back; 0: never
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString nodatabase = QStringLiteral("it is not a database file but a device, pipe or socket.");
    for (const QString &kind : {QStringLiteral("pipe"), QStringLiteral("link to /dev/zero")}) {
        QTest::addRow("%s before the check", qPrintable(kind)) << 1 << 0 << kind << nodatabase;
        QTest::addRow("%s before the engine's open", qPrintable(kind)) << 2 << 0 << kind << nodatabase;
    }
    // The engine reads /dev/zero as an empty database; a pipe it cannot even open.
    QTest::newRow("link to /dev/zero before the engine's open, the file back after it")
        << 2 << 3 << "link to /dev/zero" << nodatabase;
    QTest::newRow("copy before the engine's open") << 2 << 0 << "copy"
                                                   << "the file was replaced while it was being opened.";
}

void TestDatabase::swappedfileisrefused()
{
    QFETCH(int, at);
    QFETCH(int, back);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    test::ProgramFolder folder(false);
    const QString path = folder.datapath("listings.mdb");
    const QString moved = path + ".moved";
    int reached = 0;
    bool swapped = false;
    bool putback = back == 0;
    setswaphook([&](const QString &where) {
        if (where != path)
            return;
        if (++reached == at)
            swapped = QFile::rename(path, moved)
                      && (kind == "copy" ? QFile::copy(moved, path) : test::makenonfile(path, kind));
        else if (reached == back)
            putback = QFile::remove(path) && QFile::rename(moved, path);
    });
    Database db;
    QString error;
    const bool opened = db.open(path, "table", &error);
    setswaphook(nullptr);
    QVERIFY(swapped);
    QVERIFY(putback);
    QVERIFY(!opened);
    QVERIFY(!db.isopen());
    QCOMPARE(error, "Cannot open " + QDir::toNativeSeparators(path) + ": " + reason);
    QVERIFY(!QFile::exists(path + "-journal"));
}

void TestDatabase::viewbindsparametersagain()
{
    test::ProgramFolder folder;
    addlisting(folder, 1, "Smith");
    addlisting(folder, 2, "Jones");
    RecordList list;
    const View view{R"(SELECT id FROM "table" WHERE last = ? ORDER BY id)", {"Smith"}};
    QVERIFY(list.open(state().listings_db, view));
    QCOMPARE(list.count(), 1);
    addlisting(folder, 3, "Smith");
    QVERIFY(list.requery());
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.view(), view);
    QCOMPARE(list.value("last").toString(), QString("Smith"));
}

void TestDatabase::cursorclampsatbothends()
{
    test::ProgramFolder folder;
    for (int id = 1; id <= 3; ++id)
        addlisting(folder, id, QString("L%1").arg(id));
    RecordList list;
    QVERIFY(list.open(state().listings_db, {R"(SELECT id FROM "table" ORDER BY id)", {}}));
    QVERIFY(!list.bof() && !list.eof());
    list.moveprevious();
    QVERIFY(list.bof());
    list.moveprevious();
    list.movenext();
    QCOMPARE(list.key().toInt(), 1);
    list.movelast();
    list.movenext();
    list.movenext();
    QVERIFY(list.eof());
    QVERIFY(list.record().isEmpty());
    list.moveprevious();
    QCOMPARE(list.value("last").toString(), QString("L3"));

    RecordList empty;
    QVERIFY(empty.open(state().listings_db, {R"(SELECT id FROM "table" WHERE id < 0)", {}}));
    QVERIFY(empty.bof() && empty.eof());
    QCOMPARE(empty.count(), 0);
}

void TestDatabase::changesbykey()
{
    test::ProgramFolder folder;
    addlisting(folder, 5, "Smith");
    addlisting(folder, 6, "Jones");
    RecordList list;
    QVERIFY(list.open(state().listings_db, {R"(SELECT id FROM "table" ORDER BY id)", {}}));

    QVERIFY(updaterecord(state().listings_db, "id", 6, {{"last", "Brown"}}));
    QCOMPARE(folder.sqlvalue("listings.mdb", R"(SELECT last FROM "table" WHERE id = 5)").toString(), QString("Smith"));
    list.movelast();
    QCOMPARE(list.value("last").toString(), QString("Brown"));

    QVERIFY(list.addnew({{"id", 7}, {"last", "New"}, {"first", QString()}}));
    QCOMPARE(list.key().toInt(), 7);
    QCOMPARE(list.value("first").toString(), QString(""));
    QVERIFY(!list.value("first").isNull());

    list.movefirst();
    QVERIFY(list.remove());
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.key().toInt(), 6);
    QCOMPARE(folder.sqlvalue("listings.mdb", R"(SELECT COUNT(*) FROM "table")").toInt(), 2);

    QVERIFY(list.update({{"datelisted", QVariant()}}));
    QVERIFY(folder.sqlvalue("listings.mdb", R"(SELECT datelisted FROM "table" WHERE id = 6)").isNull());
}

// The current record of a table another program keeps from readers is no empty record: the read says
// why, and the next read, once the table is free, finds the record. A record that is gone has no reason.
void TestDatabase::recordthatcannotbereadsayswhy()
{
    test::ProgramFolder folder;
    addlisting(folder, 1, "Able");
    addlisting(folder, 2, "Baker");
    RecordList list;
    QVERIFY(list.open(state().listings_db, {R"(SELECT id FROM "table" ORDER BY id)", {}}));
    QString error;
    {
        const test::HeldDatabase held(state().listings_db);
        QVERIFY(list.record(&error).isEmpty());
        QVERIFY2(error.contains("database is locked"), qPrintable(error));
    }
    QCOMPARE(list.record(&error).value("last").toString(), QString("Able"));
    QVERIFY(error.isEmpty());
    folder.sql("listings.mdb", R"(DELETE FROM "table" WHERE id = 2)");
    list.movenext();
    error = "stale";
    QVERIFY(list.record(&error).isEmpty());
    QVERIFY(error.isEmpty());
}

void TestDatabase::requerykeepsthecurrentrecord()
{
    test::ProgramFolder folder;
    for (int id = 1; id <= 3; ++id)
        addlisting(folder, id, QString("L%1").arg(id));
    RecordList list;
    QVERIFY(list.open(state().listings_db, {R"(SELECT id FROM "table" ORDER BY id DESC)", {}}));
    QVERIFY(list.findkey(2));
    addlisting(folder, 4, "L4");
    QVERIFY(list.requery());
    QCOMPARE(list.key().toInt(), 2);
    folder.sql("listings.mdb", R"(DELETE FROM "table" WHERE id = 2)");
    QVERIFY(list.requery());
    QCOMPARE(list.count(), 3);
    QVERIFY(!list.eof());
}

// A grid's rows are read past the driver: the same bound values must select the same rows, and each
// value must come back as the driver gives it (type, null or empty, text beyond Latin-1).
void TestDatabase::storedrowsreadasthedriver_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("param");
    QTest::newRow("integer") << "?" << QVariant(42);
    QTest::newRow("large integer") << "?" << QVariant(qlonglong(1) << 40);
    QTest::newRow("unsigned") << "?" << QVariant(7u);
    QTest::newRow("boolean") << "?" << QVariant(true);
    QTest::newRow("real") << "?" << QVariant(2.5);
    QTest::newRow("whole real") << "? * 1.0" << QVariant(250000);
    QTest::newRow("text") << "?" << QVariant(QString("Ann \u00e9\u4e2d \U0001F600"));
    QTest::newRow("empty text") << "?" << QVariant(QString(""));
    QTest::newRow("null text") << "?" << QVariant(QString());
    QTest::newRow("no value") << "?" << QVariant();
    QTest::newRow("date") << "?" << QVariant(QDate(2025, 6, 16));
    QTest::newRow("invalid date") << "?" << QVariant(QDate());
    QTest::newRow("date and time") << "?" << QVariant(QDateTime(QDate(2025, 6, 16), QTime(9, 5, 7, 12)));
    QTest::newRow("bytes") << "?" << QVariant(QByteArray("a\0b", 3));
    QTest::newRow("empty bytes") << "?" << QVariant(QByteArray(""));
    QTest::newRow("text of a number") << "? || ''" << QVariant(3.25);
}

void TestDatabase::storedrowsreadasthedriver()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, param);
    test::ProgramFolder folder;
    const View view{QStringLiteral("SELECT 1 AS id, %1 AS v, typeof(?) AS t").arg(expression), {param, param}};

    QSqlQuery query(state().listings_db.handle());
    QVERIFY(query.prepare(view.sql));
    for (const QVariant &value : view.params)
        query.addBindValue(value);
    QVERIFY(query.exec() && query.next());

    RecordList list;
    StoredRows rows;
    QVERIFY(list.open(state().listings_db, view, "id", nullptr, &rows));
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.names(), QStringList({"id", "v", "t"}));
    for (int column = 0; column < 3; ++column) {
        const QVariant expected = query.value(column);
        const QVariant stored = rows.value(0, column);
        QCOMPARE(stored.metaType(), expected.metaType());
        QCOMPARE(stored.isNull(), expected.isNull());
        QCOMPARE(stored, expected);
        QCOMPARE(rows.record(0).value(column), expected);
    }
    QCOMPARE(list.key(), query.value(0));
    QCOMPARE(rows.value(0, 1).isNull(), rows.value(0, 2).toString() == "null");
}

void TestDatabase::storedrowskeepkeysandcolumns()
{
    test::ProgramFolder folder;
    for (int id = 1; id <= 4; ++id)
        addlisting(folder, id, QString("L%1").arg(id), id % 2 ? "Springfield" : "");
    const View view{R"(SELECT * FROM "table" WHERE id > ? ORDER BY id DESC)", {1}};
    RecordList keysonly;
    QVERIFY(keysonly.open(state().listings_db, view));

    RecordList list;
    StoredRows rows;
    QVERIFY(list.open(state().listings_db, view, "ID", nullptr, &rows, {"last", "city"}));
    QCOMPARE(list.keys(), keysonly.keys());
    QCOMPARE(rows.names().mid(1), QStringList({"last", "city"}));
    QCOMPARE(rows.count(), 3);
    QCOMPARE(rows.value(0, 1).toString(), QString("L4"));
    QCOMPARE(rows.value(0, 2).toString(), QString(""));
    QCOMPARE(rows.value(1, 2).toString(), QString("Springfield"));
    QVERIFY(!rows.value(3, 0).isValid());
    QVERIFY(!rows.value(0, 3).isValid());

    // The same columns again, into fresh rows; a key field the view lacks fails.
    addlisting(folder, 5, "L5");
    QVERIFY(list.requery(nullptr, &rows));
    QCOMPARE(rows.count(), 4);
    QCOMPARE(rows.value(0, 1).toString(), QString("L5"));
    QString error;
    QVERIFY(!list.open(state().listings_db, {R"(SELECT last FROM "table")", {}}, "id", &error, &rows));
    QVERIFY(!error.isEmpty());
    QVERIFY(!list.open(state().listings_db, {R"(SELECT nonsense FROM)", {}}, "id", &error, &rows));
    QVERIFY(!error.isEmpty());
    error.clear();
    QVERIFY(!list.open(state().listings_db, {R"(SELECT * FROM "table" WHERE id > ?)", {}}, "id", &error, &rows));
    QVERIFY(!error.isEmpty());
}

// A long read fills many blocks, and a row larger than a block gets one of its own: every value
// still reads back whole, in the view's order.
void TestDatabase::storedrowsofalongread()
{
    test::ProgramFolder folder;
    const int count = 5000;
    QVERIFY(execute(state().listings_db,
                    R"(INSERT INTO "table" (id, last, notes) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1
                       FROM n WHERE i < ?) SELECT i, 'L' || i, printf('%.*c', 100 + i % 50, 'x') FROM n)",
                    {count}));
    const QString huge(300000, u'y');
    QVERIFY(execute(state().listings_db, R"(UPDATE "table" SET notes = ? WHERE id = 2500)", {huge}));

    RecordList list;
    StoredRows rows;
    QVERIFY(list.open(state().listings_db, {R"(SELECT id, last, notes FROM "table" ORDER BY id DESC)", {}}, "id",
                      nullptr, &rows));
    QCOMPARE(rows.count(), count);
    QCOMPARE(list.count(), count);
    for (int row = 0; row < count; ++row) {
        const int id = count - row;
        QCOMPARE(rows.value(row, 0).toLongLong(), qlonglong(id));
        QCOMPARE(list.keyat(row).toLongLong(), qlonglong(id));
        QCOMPARE(rows.value(row, 1).toString(), QString("L%1").arg(id));
        QCOMPARE(rows.value(row, 2).toString(), id == 2500 ? huge : QString(100 + id % 50, u'x'));
    }
}

// A read that stops part way keeps the rows before the fault and says that it did not reach the end.
void TestDatabase::storedrowssaywhetherthereadended()
{
    test::ProgramFolder folder;
    for (int id = 1; id <= 4; ++id)
        addlisting(folder, id, QString("L%1").arg(id));
    RecordList list;
    StoredRows rows;
    QVERIFY(!rows.complete());
    QVERIFY(list.open(state().listings_db, {R"(SELECT * FROM "table" ORDER BY id)", {}}, "id", nullptr, &rows));
    QCOMPARE(rows.count(), 4);
    QVERIFY(rows.complete());
    // An integer overflow at the third row: the open fails with the reason and keeps the rows read, with
    // or without their values.
    const View stops{R"(SELECT * FROM "table" WHERE CASE WHEN id = 3 THEN abs(-9223372036854775808) ELSE 1 END
                        ORDER BY id)",
                     {}};
    QString error;
    QVERIFY(!list.open(state().listings_db, stops, "id", &error, &rows));
    QCOMPARE(error, QString("integer overflow"));
    QCOMPARE(rows.count(), 2);
    QCOMPARE(list.count(), 2);
    QVERIFY(!rows.complete());
    error.clear();
    QVERIFY(!list.open(state().listings_db, stops, "id", &error));
    QVERIFY2(error.startsWith("integer overflow"), qPrintable(error));
    QCOMPARE(list.keys(), (QVector<QVariant>{1, 2}));
    QVERIFY(list.open(state().listings_db, {R"(SELECT * FROM "table" WHERE id > 9)", {}}, "id", nullptr, &rows));
    QCOMPARE(rows.count(), 0);
    QVERIFY(rows.complete());
    QVERIFY(!list.open(state().listings_db, {R"(SELECT nonsense FROM)", {}}, "id", nullptr, &rows));
    QVERIFY(!rows.complete());
}

// A database on a local disk is read through a memory map of the whole file, the largest map SQLite
// grants; one on a network, FUSE or unknown file system through no map. Each file's own type counts.
void TestDatabase::mapsizefollowsthefilesystem_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<bool>("mapped");
    QTest::newRow("ext4") << quint32(EXT4_SUPER_MAGIC) << true;
    QTest::newRow("xfs") << quint32(XFS_SUPER_MAGIC) << true;
    QTest::newRow("btrfs") << quint32(BTRFS_SUPER_MAGIC) << true;
    QTest::newRow("tmpfs") << quint32(TMPFS_MAGIC) << true;
    QTest::newRow("overlay") << quint32(OVERLAYFS_SUPER_MAGIC) << true;
    QTest::newRow("nfs") << quint32(NFS_SUPER_MAGIC) << false;
    QTest::newRow("cifs") << quint32(CIFS_SUPER_MAGIC) << false;
    QTest::newRow("smb2") << quint32(SMB2_SUPER_MAGIC) << false;
    QTest::newRow("fuse") << quint32(FUSE_SUPER_MAGIC) << false;
    QTest::newRow("not told") << quint32(0) << false;
}

void TestDatabase::mapsizefollowsthefilesystem()
{
    QFETCH(quint32, type);
    QFETCH(bool, mapped);
    QStringList asked;
    setfilesystemhook([&](const QString &path) {
        asked << path;
        return type;
    });
    const auto unhook = qScopeGuard([] { setfilesystemhook(nullptr); });
    test::ProgramFolder folder;
    for (const Database *db : opened())
        QVERIFY2(asked.contains(db->path()), qPrintable(db->path()));
    verifymapsizes(mapped);
}

// The opens ask the system itself, with no hook in the way, about the file each one holds: a data
// folder on this machine's own disk is read through the map. Asking about a wrong descriptor would
// find nothing and turn the map off for every file, unseen.
void TestDatabase::mapsizeasthesystemtellsit()
{
    // The test's own list of the local file systems, and its own question about where its folder lies.
    const QList<quint32> local{EXT4_SUPER_MAGIC,     XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, F2FS_SUPER_MAGIC,
                               0x2FC12FC1 /* zfs */, TMPFS_MAGIC,     RAMFS_MAGIC,       OVERLAYFS_SUPER_MAGIC};
    struct statfs info = {};
    QCOMPARE(::statfs(QFile::encodeName(QDir::tempPath()).constData(), &info), 0);
    if (!local.contains(static_cast<quint32>(info.f_type)))
        QSKIP(qPrintable(QStringLiteral("%1 is on a file system read without a map (type %2)")
                             .arg(QDir::tempPath())
                             .arg(static_cast<quint32>(info.f_type), 0, 16)));
    test::ProgramFolder folder;
    QVERIFY(scalar(state().listings_db, "PRAGMA mmap_size").toLongLong() > 0);
    verifymapsizes(true);
}

// Every database the start-up opened is read through a map of the whole file, the largest SQLite
// grants, or through none.
void TestDatabase::verifymapsizes(bool mapped)
{
    for (const Database *db : opened()) {
        sqlite3 *probe = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(db->path()).constData(), &probe, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        QCOMPARE(sqlite3_prepare_v2(probe, "PRAGMA mmap_size = 9223372036854775807", -1, &statement, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        const qint64 largest = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(probe);
        const qint64 size = scalar(*db, "PRAGMA mmap_size").toLongLong();
        QCOMPARE(size, mapped ? largest : 0);
        if (mapped && largest > 0) // an SQLite built without memory maps grants none
            QVERIFY2(size >= QFileInfo(db->path()).size(), qPrintable(db->path()));
    }
}

// A file cut short by another program while a view is read, on a file system read without a map: the
// read stops with SQLite's error and keeps the rows before, where reading past the end of a map would
// end the program.
void TestDatabase::cutfilestopsthereadwithoutamap()
{
    setfilesystemhook([](const QString &) { return quint32(NFS_SUPER_MAGIC); });
    const auto unhook = qScopeGuard([] { setfilesystemhook(nullptr); });
    test::ProgramFolder folder;
    const int count = 400;
    // Written outside the program's connection, so that its page cache holds none of the rows.
    folder.sql("listings.mdb",
               R"(INSERT INTO "table" (id, last, notes) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1
                  FROM n WHERE i < ?) SELECT i, 'L' || i, printf('%.*c', 1000, 'x') FROM n)",
               {count});
    const Database &db = state().listings_db;
    struct Cut {
        QByteArray path;
        qint64 size;
        int result = 1; // not cut yet
    } cut{QFile::encodeName(db.path()), 2 * scalar(db, "PRAGMA page_size").toLongLong()};
    // Cuts the file to its first two pages when the read comes to listing 10.
    const auto cutat = [](sqlite3_context *context, int, sqlite3_value **id) {
        auto *cut = static_cast<Cut *>(sqlite3_user_data(context));
        if (sqlite3_value_int(id[0]) == 10)
            cut->result = ::truncate(cut->path.constData(), cut->size);
        sqlite3_result_int(context, 1);
    };
    sqlite3 *connection = *static_cast<sqlite3 *const *>(db.handle().driver()->handle().constData());
    QCOMPARE(sqlite3_create_function(connection, "cutat", 1, SQLITE_UTF8, &cut, cutat, nullptr, nullptr), SQLITE_OK);

    RecordList list;
    StoredRows rows;
    QString error;
    QVERIFY(!list.open(db, {R"(SELECT id, last, notes FROM "table" WHERE cutat(id) ORDER BY id)", {}}, "id", &error,
                       &rows));
    QVERIFY(!error.isEmpty());
    QCOMPARE(cut.result, 0);
    QVERIFY(!rows.complete());
    QVERIFY(rows.count() >= 10);
    QVERIFY(rows.count() < count);
    QCOMPARE(rows.value(0, 1).toString(), QString("L1"));
}

// A sum of amounts is the correctly rounded sum of what is stored, the same in every order: in a
// statement (exacttotal) and added up as the rows are read, with amounts stored as text or bytes read
// as SQLite's own sum reads them. Against the sum worked out in decimal digits.
void TestDatabase::exactsum_data()
{
    QTest::addColumn<QVariantList>("stored");
    QTest::addColumn<QVariantList>("numbers"); // as the sum reads what is stored; empty: what is stored
    QTest::addColumn<QVariant>("sum");         // where the decimal sum is none; invalid: the decimal sum
    const double largest = std::numeric_limits<double>::max();
    const double infinite = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const qlonglong large = qlonglong(1) << 53;
    const auto row = [](const char *name, const QVariantList &stored, const QVariantList &numbers = {},
                        const QVariant &sum = {}) { QTest::newRow(name) << stored << numbers << sum; };
    row("nothing", {});
    row("tenths", {0.1, 0.2, 0.3});
    row("half cents", {0.015, 2.675, 2.675, 1000.01, -0.005});
    row("small amounts beside a large one", {1e17, 0.75, 0.75, -1e17});
    row("a cent beside 3e20", {3e20, 0.01, 1234.56, -3e20, 0.02});
    row("whole numbers past 2^53", {large, qlonglong(1), qlonglong(1)});
    row("a tie rounds to even, down", {large, qlonglong(1)});
    row("a tie rounds to even, up", {large + 2, qlonglong(1)});
    row("just past a tie", {large, qlonglong(1), std::ldexp(1.0, -1000)});
    row("whole numbers past the largest 64-bit", {std::numeric_limits<qlonglong>::max(), qlonglong(1), qlonglong(-2)});
    row("the smallest 64-bit whole number", {std::numeric_limits<qlonglong>::min(), qlonglong(-1), -0.5});
    row("past the largest double on the way", {largest, largest, -largest, 1e308, -1e308, -largest});
    row("near the largest double, back to cents", {1e308, 1e308, 0.07, -1e308, -1e308});
    row("past the largest double", {largest, largest}, {}, infinite);
    row("past the largest double, below zero", {-largest, -1e308}, {}, -infinite);
    row("below a tie at the largest double", {largest, std::ldexp(1.5, 969)});
    row("a tie at the largest double", {largest, std::ldexp(1.0, 970)}, {}, infinite);
    row("the smallest doubles", {tiny, tiny, -3 * tiny, std::numeric_limits<double>::min(), -tiny});
    row("an infinite amount", {infinite, 5.0}, {}, infinite);
    row("infinite amounts of both signs", {infinite, -infinite, 5.0}, {}, std::numeric_limits<double>::quiet_NaN());
    row("text and bytes", {"12abc", "  7.5", "1e3", "$5", "", "-0.015", QByteArray("15"), QByteArray("x")},
        {12.0, 7.5, 1000.0, 0.0, 0.0, -0.015, 15.0, 0.0});
    row("text of whole numbers read whole",
        {"9007199254740993", qlonglong(1), "9223372036854775807", "-9223372036854775807"},
        {large + 1, qlonglong(1), std::numeric_limits<qlonglong>::max(), -std::numeric_limits<qlonglong>::max()});
    row("text of large amounts", {"3e20", "0.01", "-3e20", "1.7976931348623157e308", "-1e308"},
        {3e20, 0.01, -3e20, largest, -1e308});
    std::mt19937_64 random(11);
    std::uniform_int_distribution<qlonglong> cents(-100'000'000, 10'000'000'000);
    QVariantList run;
    for (int i = 0; i < 3000; ++i) {
        const qlonglong amount = cents(random);
        if (i % 11 == 0)
            run << QVariant(amount / 100);
        else if (i % 13 == 0)
            run << QVariant(i % 2 ? 3e20 : -3e20);
        else
            run << QVariant(double(amount) / 100);
    }
    row("a long run of dollars and cents", run);
}

void TestDatabase::exactsum()
{
    QFETCH(QVariantList, stored);
    QFETCH(QVariantList, numbers);
    QFETCH(QVariant, sum);
    const double expected = sum.isValid() ? sum.toDouble() : test::decimalsum(numbers.isEmpty() ? stored : numbers);
    const auto exactly = [](double value) { return QString::number(value, 'g', 17); };
    test::ProgramFolder folder;
    const Database &db = state().listings_db;
    QVERIFY(execute(db, "CREATE TEMP TABLE amounts (n INTEGER PRIMARY KEY, x)"));
    QVector<int> ids(stored.size());
    std::iota(ids.begin(), ids.end(), 1);
    std::mt19937 random(5);
    for (int round = 0; round < 4; ++round) {
        // Stored under other ids each round, so that they are read and added up in another order.
        std::shuffle(ids.begin(), ids.end(), random);
        QVERIFY(execute(db, "DELETE FROM amounts"));
        for (int i = 0; i < stored.size(); ++i)
            QVERIFY(execute(db, "INSERT INTO amounts VALUES (?, ?)", {ids[i], stored[i]}));
        for (const char *order : {"ASC", "DESC"}) {
            const QString rows = QStringLiteral("SELECT n, x FROM amounts ORDER BY n %1").arg(order);
            QString error;
            const QVariant statement =
                scalar(db, QStringLiteral("SELECT exacttotal(x) FROM (%1)").arg(rows), {}, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            RecordList list;
            StoredRows read;
            QVERIFY(list.open(db, View{rows, {}}, "n", nullptr, &read));
            ExactSum summed;
            for (int row = 0; row < read.count(); ++row)
                QVERIFY(summed.add(read.value(row, 1)));
            if (std::isnan(expected)) {
                QVERIFY(statement.isNull()); // SQLite has no value for a sum that is no number
                QVERIFY(std::isnan(summed.value()));
            } else {
                QCOMPARE(statement.typeId(), QMetaType::Double);
                QCOMPARE(exactly(statement.toDouble()), exactly(expected));
                QCOMPARE(exactly(summed.value()), exactly(expected));
            }
        }
    }
}

// The program's SQL functions are there on every database it opens: the search pattern function (a
// field without a value never matches, not even "*"; what the patterns mean is tested through the
// windows' searches), the exact sum, which gives 0.0 over no rows as TOTAL does, and the average of
// amounts as they show, which gives no value over no rows.
void TestDatabase::functionsoneveryconnection()
{
    test::ProgramFolder folder;
    SharedState &s = state();
    for (const Database *db :
         {&s.pref_db, &s.listings_db, &s.address_db, &s.prospect_db, &s.sold_db, &s.zipcode_db, &s.message_db}) {
        QString error;
        QCOMPARE(scalar(*db, "SELECT typedlike('Smith', ?)", {containing("MIT")}, &error).toInt(), 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(scalar(*db, "SELECT typedlike(NULL, '*')").isNull());
        QVERIFY(scalar(*db, "SELECT typedlike('x', NULL)").isNull());
        QCOMPARE(scalar(*db, "SELECT exacttotal(x) FROM (SELECT 1e17 AS x UNION ALL SELECT 1.5 UNION ALL SELECT -1e17)",
                        {}, &error),
                 QVariant(1.5));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(scalar(*db, "SELECT exacttotal(x) FROM (SELECT 1 AS x) WHERE x = 0"), QVariant(0.0));
        // Every row counts, one without a value as 0.00.
        QCOMPARE(scalar(*db,
                        "SELECT moneyaverage(x) FROM (SELECT -400000.95 AS x UNION ALL SELECT '389947.28' UNION ALL "
                        "SELECT NULL)",
                        {}, &error),
                 QVariant(QStringLiteral("-3351.22")));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(scalar(*db, "SELECT moneyaverage(x) FROM (SELECT 1 AS x) WHERE x = 0").isNull());
    }
    addlisting(folder, 1, "Smith");
    addlisting(folder, 2, "Jones");
    QVERIFY(execute(s.listings_db, R"(UPDATE "table" SET birthday = '1960-01-01' WHERE id = 2)"));
    const QString sql = QString(R"(SELECT group_concat(id) FROM "table" WHERE %1)").arg(matchclause("birthday"));
    QCOMPARE(scalar(s.listings_db, sql, {containing("")}).toString(), QString("2"));
}

void TestDatabase::transactionrollsbackunlesscommitted()
{
    test::ProgramFolder folder;
    {
        Transaction t(state().listings_db);
        QVERIFY(insertrecord(state().listings_db, {{"id", 1}, {"last", "Gone"}}));
    }
    QCOMPARE(folder.sqlvalue("listings.mdb", R"(SELECT COUNT(*) FROM "table")").toInt(), 0);
    {
        Transaction t(state().listings_db);
        QVERIFY(insertrecord(state().listings_db, {{"id", 1}, {"last", "Kept"}}));
        QVERIFY(t.commit());
    }
    QCOMPARE(folder.sqlvalue("listings.mdb", R"(SELECT COUNT(*) FROM "table")").toInt(), 1);
}

void TestDatabase::olderfilesareupgraded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("index");       // made by the upgrade
    QTest::addColumn<QStringList>("columns"); // added by the upgrade, with its default on the rows there were
    QTest::newRow("messages") << "messagedata.mdb"
                              << "message_unseen" << QStringList{"jobstate", "jobtoken"};
    QTest::newRow("listings") << "listings.mdb"
                              << "listings_flag" << QStringList();
    QTest::newRow("sold") << "sold.mdb"
                          << "sold_flag" << QStringList();
}

// A data folder from before an index or a column existed gets it when the program opens the file,
// step by step, and keeps its rows.
void TestDatabase::olderfilesareupgraded()
{
    QFETCH(QString, file);
    QFETCH(QString, index);
    QFETCH(QStringList, columns);
    test::ProgramFolder folder(false);
    folder.sql(file, QStringLiteral("DROP INDEX %1").arg(index));
    for (const QString &column : columns)
        folder.sql(file, QStringLiteral(R"(ALTER TABLE "table" DROP COLUMN %1)").arg(column));
    if (!columns.isEmpty())
        folder.sql(file, R"(INSERT INTO "table" (messageid, messagetype, messagedate, messagetime) )"
                         R"(VALUES (1, 5, '2025-06-16', '08:00'))");
    // Nor did a file of layout 1 hold notes of the letter batch's stamps.
    folder.sql(file, "DROP TABLE IF EXISTS letterstamps");
    folder.sql(file, "PRAGMA user_version = 1");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(index);
    QCOMPARE(folder.sqlvalue(file, count).toInt(), 0);
    Database db;
    QString error;
    QVERIFY2(db.open(folder.datapath(file), "table", &error), qPrintable(error));
    db.close();
    QCOMPARE(folder.sqlvalue(file, count).toInt(), 1);
    for (const QString &column : columns)
        QCOMPARE(folder.sqlvalue(file, QStringLiteral(R"(SELECT %1 FROM "table")").arg(column)), QVariant(0));
    if (file != QLatin1String("messagedata.mdb"))
        QCOMPARE(folder.sqlvalue(file, "SELECT COUNT(jobtoken) FROM letterstamps"), QVariant(0));
    QCOMPARE(folder.sqlvalue(file, "PRAGMA user_version").toInt(), schemaversion(file));
    // Opening it again changes nothing.
    QVERIFY(db.open(folder.datapath(file), "table", &error));
}

void TestDatabase::newerfileisrefused()
{
    test::ProgramFolder folder(false);
    folder.sql("messagedata.mdb", "PRAGMA user_version = 99");
    Database db;
    QString error;
    QVERIFY(!db.open(folder.datapath("messagedata.mdb"), "table", &error));
    QVERIFY2(error.contains("messagedata.mdb") && error.contains("newer version"), qPrintable(error));
    QCOMPARE(folder.sqlvalue("messagedata.mdb", "PRAGMA user_version").toInt(), 99);
}

void TestDatabase::nestedtransactions_data()
{
    QTest::addColumn<bool>("innercommits");
    QTest::addColumn<bool>("outercommits");
    QTest::addColumn<QString>("kept"); // the last names stored afterwards
    QTest::newRow("both commit") << true << true << "Inner,Outer";
    QTest::newRow("inner rolls back") << false << true << "Outer";
    QTest::newRow("outer rolls back") << true << false << "";
    QTest::newRow("neither commits") << false << false << "";
}

// A save that runs its own transaction inside an outer one commits or rolls back with the outer one,
// and the outer one goes on after the inner one ended either way.
void TestDatabase::nestedtransactions()
{
    QFETCH(bool, innercommits);
    QFETCH(bool, outercommits);
    QFETCH(QString, kept);
    test::ProgramFolder folder;
    const Database &db = state().listings_db;
    // What others are told of each change: only of those stored, once they are stored.
    QStringList told;
    {
        Transaction outer(db);
        QVERIFY(insertrecord(db, {{"id", 1}, {"last", "Outer"}}));
        Transaction::aftercommit(db, [&] { told << "Outer"; });
        {
            Transaction inner(db);
            QVERIFY(insertrecord(db, {{"id", 2}, {"last", "Inner"}}));
            Transaction::aftercommit(db, [&] { told.prepend("Inner"); });
            if (innercommits)
                QVERIFY(inner.commit());
        }
        // Still inside the outer transaction: nothing is on the file yet.
        QCOMPARE(folder.sqlvalue("listings.mdb", R"(SELECT COUNT(*) FROM "table")").toInt(), 0);
        QVERIFY(told.isEmpty());
        if (outercommits)
            QVERIFY(outer.commit());
    }
    QCOMPARE(folder.sqlvalue("listings.mdb", R"(SELECT COALESCE(group_concat(last), '') FROM "table")").toString(),
             kept);
    QCOMPARE(told.join(u','), kept);
    // A later transaction starts afresh, as the outermost one.
    Transaction after(db);
    QVERIFY(insertrecord(db, {{"id", 3}, {"last", "After"}}));
    QVERIFY(after.commit());
    QCOMPARE(folder.sqlvalue("listings.mdb", R"(SELECT COUNT(*) FROM "table" WHERE id = 3)").toInt(), 1);
}

// An import binds what its records share once: a value stays bound for the records after until it is
// bound again, each stored as insertrecord stores it, and a refused record leaves the inserter working.
void TestDatabase::inserterkeepsvaluesbound()
{
    test::ProgramFolder folder;
    RecordInserter inserter(state().listings_db, {"id", "last", "city", "first", "datelisted", "listingprice"});
    QVERIFY(inserter.bind(1, "Lee") && inserter.bind(2, "Troy") && inserter.bind(3, QString()));
    QVERIFY(inserter.bind(4, QVariant()) && inserter.bind(5, 2.5));
    for (const int id : {1, 2})
        QVERIFY(inserter.bind(0, id) && inserter.insert());
    QVERIFY(inserter.bind(0, 3) && inserter.bind(1, "Ng") && inserter.bind(4, "someday"));
    QString error;
    QVERIFY(!inserter.insert(&error));
    QVERIFY2(error.contains("datelisted"), qPrintable(error));
    QVERIFY(inserter.bind(0, 4) && inserter.bind(4, "2025-03-07") && inserter.bind(5, 7) && inserter.insert());
    QCOMPARE(folder
                 .sqlvalue("listings.mdb", R"(SELECT group_concat(id || ':' || last || ':' || city || ':' ||
                                                  quote(first) || ':' || quote(datelisted) || ':' ||
                                                  quote(listingprice), ' ') FROM "table")")
                 .toString(),
             QString("1:Lee:Troy:'':NULL:2.5 2:Lee:Troy:'':NULL:2.5 4:Ng:Troy:'':'2025-03-07':7.0"));

    RecordInserter nosuchfield(state().listings_db, {"id", "surname"});
    QVERIFY(!nosuchfield.bind(0, 5, &error));
    QVERIFY2(error.contains("surname"), qPrintable(error));
    QVERIFY(!nosuchfield.insert());
}

void TestDatabase::failurewordsfollowthecause_data()
{
    QTest::addColumn<QString>("reason"); // in SQLite's own words
    QTest::addColumn<bool>("held");
    QTest::newRow("busy") << QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)) << true;
    QTest::newRow("a table locked") << QString::fromUtf8(sqlite3_errstr(SQLITE_LOCKED)) + ": table" << true;
    QTest::newRow("disk full") << QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)) << false;
    QTest::newRow("I/O error") << QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR)) << false;
    QTest::newRow("read-only file") << QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY)) << false;
    QTest::newRow("damaged file") << QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)) << false;
}

// Only a file held points the agent to another program; a full disk or a failing one is said plainly.
void TestDatabase::failurewordsfollowthecause()
{
    QFETCH(QString, reason);
    QFETCH(bool, held);
    test::ProgramFolder folder;
    const QString in = held ? QStringLiteral(" in listings.mdb (another program may be using it): ")
                            : QStringLiteral(" in listings.mdb: ");
    QCOMPARE(readfailure(state().listings_db, "the listings", reason),
             "KELDO could not read the listings" + in + reason);
    QCOMPARE(writefailure(state().listings_db, "save the listing", reason),
             "KELDO could not save the listing" + in + reason);
}

QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
