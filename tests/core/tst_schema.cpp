// The shipped data folder: every database holds its table at the schema version the program writes,
// with the columns the program reads, and the text files have the layout their readers expect. Files
// of every layout shipped before open as today's, and an upgrade that fails leaves the file as it was.
#include "core/storage/database.h"
#include "core/storage/schema.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

const QString datadir = QStringLiteral(KELDO_SHIPPED_DIR "/data");
// The schema files of earlier releases, named <file>.<layout>.sql, each as its release shipped it.
const QString earlierlayouts = QStringLiteral(KELDO_SOURCE_DIR "/tests/core/fixtures/schema");

// One connection per use, closed and removed when it goes out of scope.
class Connection {
public:
    explicit Connection(const QString &path, bool readonly = true) : name_(QUuid::createUuid().toString())
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        if (readonly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok_ = QFile::exists(path) && db.open();
    }
    ~Connection()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    QVariant scalar(const QString &sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

private:
    QString name_;
    bool ok_ = false;
};

QStringList columnsof(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// The lines of a text whose every line, the last included, ends in CR LF; empty when it does not.
QStringList crlflines(const QByteArray &text)
{
    if (!text.endsWith("\r\n") || text.count('\n') != text.count("\r\n"))
        return {};
    return QString::fromLatin1(text.chopped(2)).split(QStringLiteral("\r\n"));
}

// A connection of SQLite's own, as the build uses to make the shipped files from their schema.
class RawConnection {
public:
    explicit RawConnection(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK)
            qWarning("cannot open %s", qPrintable(path));
    }
    ~RawConnection() { sqlite3_close(db_); }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;
    // Runs a script of statements; false, with SQLite's message, when one fails.
    bool run(const QByteArray &script)
    {
        if (sqlite3_exec(db_, script.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        qWarning("%s", sqlite3_errmsg(db_));
        return false;
    }

private:
    sqlite3 *db_ = nullptr;
};

// A database file of an earlier layout, made from that release's schema file, with one record in it.
bool makeearlierfile(const QString &layout, const QString &path)
{
    QFile schema(earlierlayouts + "/" + layout + ".sql");
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    const QByteArray record = layout.startsWith("messagedata")
                                  ? R"(INSERT INTO "table" (messageid, messagetype, messagedate, messagetime) )"
                                    R"(VALUES (7, 4, '2025-01-02', '08:30'))"
                                  : R"(INSERT INTO "table" (id, first, last) VALUES (7, 'Ann', 'Lee'))";
    RawConnection db(path);
    return db.run(schema.readAll()) && db.run(record);
}

// A statement as SQLite keeps it, without its comments and its spacing.
QString bare(QString sql)
{
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    static const QRegularExpression spaced(QStringLiteral(R"(\s*([(),])\s*)"));
    sql.remove(comment);
    sql = sql.simplified();
    sql.replace(spaced, QStringLiteral("\\1"));
    return sql;
}

// What a database file holds besides its rows: its version, then every table and index with the
// statement that made it.
QStringList layoutof(const QString &path)
{
    Connection c(path);
    if (!c.ok())
        return {QStringLiteral("cannot open %1").arg(path)};
    QStringList layout{QStringLiteral("user_version %1").arg(c.scalar("PRAGMA user_version").toInt())};
    QSqlQuery q(c.db());
    q.exec("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    while (q.next())
        layout << QStringLiteral("%1 %2 on %3: %4")
                      .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           bare(q.value(3).toString()));
    return layout;
}

QByteArray contentof(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_schema : public QObject {
    Q_OBJECT

private slots:
    void database_data();
    void database();
    void preferencesrow();
    void unwrittencolumns_data();
    void unwrittencolumns();
    void dateformat_data();
    void dateformat();
    void messagetime();
    void features();
    void picklists_data();
    void picklists();
    void earlierlayout_data();
    void earlierlayout();
    void failedupgrade_data();
    void failedupgrade();
};

void tst_schema::database_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    const QStringList customer = {"id",
                                  "Flag",
                                  "first",
                                  "last",
                                  "birthday",
                                  "co_birthday",
                                  "datenextcontact",
                                  "datelastcontact",
                                  "includeinprinting",
                                  "contacthistory",
                                  "businessname",
                                  "homephone"};
    QTest::newRow("preferences") << "database.mdb"
                                 << "preference_table"
                                 << QStringList{"address_counter", "listing_counter", "prospect_counter",
                                                "sold_counter",    "p_password",      "lastdate"};
    QTest::newRow("listings") << "listings.mdb"
                              << "table" << customer + QStringList{"datelisted", "dateexpires", "listingprice", "mls"};
    QTest::newRow("prospects") << "prospect.mdb"
                               << "table"
                               << customer + QStringList{"dateacquired", "dateinmarket", "feature0", "feature21",
                                                         "c_feature21",  "co_homephone", "c_price"};
    QTest::newRow("sold") << "sold.mdb"
                          << "table" << customer + QStringList{"datesold", "agency2", "netcommission"};
    QTest::newRow("address") << "address.mdb"
                             << "table" << QStringList{"id", "first", "last", "businessname", "notes", "email"};
    QTest::newRow("zipcodes") << "zipcodes.mdb"
                              << "table" << QStringList{"z_city", "z_state", "z_zip"};
    QTest::newRow("messages") << "messagedata.mdb"
                              << "table"
                              << QStringList{"messageid",   "messagetype", "customerid", "messagetext", "messagedate",
                                             "messagetime", "messageflag", "letterpath", "jobstate",    "jobtoken"};
}

void tst_schema::database()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);

    Connection c(datadir + "/" + file);
    QVERIFY2(c.ok(), qPrintable(file));
    QVERIFY(c.db().tables().contains(table));
    QCOMPARE(c.scalar("PRAGMA user_version").toInt(), keldo::schemaversion(file));
    const QStringList present = columnsof(c.db(), table);
    for (const QString &column : columns)
        QVERIFY2(present.contains(column), qPrintable(column)); // exact case: "Flag" is not "flag"
}

void tst_schema::preferencesrow()
{
    Connection c(datadir + "/database.mdb");
    QVERIFY(c.ok());
    QCOMPARE(c.scalar("SELECT count(*) FROM preference_table").toInt(), 1);

    QSqlQuery q(c.db());
    QVERIFY(q.exec("SELECT * FROM preference_table") && q.next());
    const QSqlRecord row = q.record();
    // Loading fails on any missing value, so the shipped row must have them all.
    for (int i = 0; i < row.count(); ++i)
        QVERIFY2(!row.isNull(i), qPrintable(row.fieldName(i)));
    QCOMPARE(row.value("listing_counter").toInt(), 0);
    QCOMPARE(row.value("p_passwordprotect").toInt(), 0);
    QVERIFY(QDate::fromString(row.value("lastdate").toString(), Qt::ISODate).isValid());
    QVERIFY(QDate::fromString(row.value("lastdate").toString(), Qt::ISODate) < QDate::currentDate());
}

void tst_schema::unwrittencolumns_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("dates");

    QTest::newRow("listings") << "listings.mdb" << QStringList{"birthday",    "co_birthday",     "datelisted",
                                                               "dateexpires", "datelastcontact", "datenextcontact"};
    QTest::newRow("prospects") << "prospect.mdb" << QStringList{"datelastcontact", "datenextcontact", "dateacquired",
                                                                "dateinmarket",    "birthday",        "co_birthday"};
    QTest::newRow("sold") << "sold.mdb"
                          << QStringList{"datesold", "datelastcontact", "datenextcontact", "birthday", "co_birthday"};
    QTest::newRow("address") << "address.mdb" << QStringList{};
}

// Readers treat a missing value as empty text, 0 or false, except in date columns, where it means
// "no date". A record stored with only its id, or with nulls written into it, must read that way.
void tst_schema::unwrittencolumns()
{
    QFETCH(QString, file);
    QFETCH(QStringList, dates);

    QTemporaryDir dir;
    QVERIFY(QFile::copy(datadir + "/" + file, dir.filePath(file)));
    Connection c(dir.filePath(file), false);
    QVERIFY(c.ok());
    QSqlQuery q(c.db());
    QVERIFY2(q.exec(R"(INSERT INTO "table" (id) VALUES (7))"), qPrintable(q.lastError().text()));
    QVERIFY2(q.exec(R"(UPDATE "table" SET first = NULL, last = NULL WHERE id = 7)"), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(R"(SELECT * FROM "table" WHERE id = 7)") && q.next());
    const QSqlRecord row = q.record();
    for (int i = 0; i < row.count(); ++i) {
        const QString name = row.fieldName(i);
        if (name.startsWith("c_") || name == "co_homephone") // second search values: never written
            continue;
        QCOMPARE_NE(dates.contains(name), !row.isNull(i));
    }
    QCOMPARE(row.value("first").toString(), QString(""));
}

void tst_schema::dateformat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("listing iso") << "listings.mdb"
                                 << "datelisted"
                                 << "2024-03-05" << true;
    QTest::newRow("listing month first") << "listings.mdb"
                                         << "datelisted"
                                         << "3/5/2024" << false;
    QTest::newRow("listing with time") << "listings.mdb"
                                       << "birthday"
                                       << "2024-03-05T00:00:00" << false;
    QTest::newRow("sold iso") << "sold.mdb"
                              << "datesold"
                              << "2023-12-31" << true;
    QTest::newRow("sold month first") << "sold.mdb"
                                      << "datesold"
                                      << "12/31/2023" << false;
    QTest::newRow("prospect iso") << "prospect.mdb"
                                  << "dateacquired"
                                  << "2024-03-05" << true;
    QTest::newRow("prospect with time") << "prospect.mdb"
                                        << "dateinmarket"
                                        << "2024-03-05 14:30" << true;
    QTest::newRow("prospect month first") << "prospect.mdb"
                                          << "birthday"
                                          << "03/05/2024" << false;
}

// Dates must sort and compare as text, so only ISO text gets in.
void tst_schema::dateformat()
{
    QFETCH(QString, file);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, accepted);

    QTemporaryDir dir;
    QVERIFY(QFile::copy(datadir + "/" + file, dir.filePath(file)));
    Connection c(dir.filePath(file), false);
    QVERIFY(c.ok());
    QSqlQuery q(c.db());
    QVERIFY(q.prepare(QString(R"(INSERT INTO "table" (id, %1) VALUES (1, ?))").arg(column)));
    q.addBindValue(value);
    QCOMPARE(q.exec(), accepted);
}

void tst_schema::messagetime()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(datadir + "/messagedata.mdb", dir.filePath("m.mdb")));
    Connection c(dir.filePath("m.mdb"), false);
    QVERIFY(c.ok());
    QSqlQuery q(c.db());
    QVERIFY(q.prepare(R"(INSERT INTO "table" (messageid, messagetype, messagedate, messagetime) VALUES (?, 4, ?, ?))"));
    const auto insert = [&](int id, const QString &date, const QString &time) {
        q.addBindValue(id);
        q.addBindValue(date);
        q.addBindValue(time);
        return q.exec();
    };
    QVERIFY(insert(1, "2024-03-05", "08:30"));
    QVERIFY(insert(2, "2024-03-05", "17:05"));
    QVERIFY(!insert(3, "2024-03-05", "8:30 AM")); // the scheduler reports such a time as bad data
    QVERIFY(!insert(4, "2024-03-05", "soon"));
    QVERIFY(!insert(5, "3/5/2024", "08:30"));
    QVERIFY(q.exec(R"(SELECT messagetext, letterpath, messageflag, customerid FROM "table" WHERE messageid = 1)"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString(""));
    QCOMPARE(q.value(1).toString(), QString(""));
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toInt(), 0);
}

void tst_schema::features()
{
    QFile file(datadir + "/features.txt");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QStringList lines = crlflines(text);
    QCOMPARE(lines.size(), 22);
    for (const QString &line : lines) {
        QVERIFY2(line.size() > 2 && line.startsWith('"') && line.endsWith('"'), qPrintable(line));
        QCOMPARE(line.count('"'), 2);
    }
    QCOMPARE(lines.first(), QString("\"Central Air\""));
    QCOMPARE(lines.last(), QString("\"Landscaping\""));
}

void tst_schema::picklists_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name : {"construction.txt", "basement.txt", "garage.txt", "listingsource.txt"})
        QTest::newRow(name) << name;
}

// One item a line; a comma would split an item in two when read back.
void tst_schema::picklists()
{
    QFETCH(QString, file);
    QFile f(datadir + "/" + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    for (char ch : text)
        QVERIFY(static_cast<unsigned char>(ch) < 0x80);
    const QStringList items = crlflines(text);
    QVERIFY(items.size() >= 3);
    for (const QString &item : items)
        QVERIFY2(!item.trimmed().isEmpty() && !item.contains(',') && !item.contains('"'), qPrintable(item));
}

void tst_schema::earlierlayout_data()
{
    QTest::addColumn<QString>("layout");
    const QStringList layouts = QDir(earlierlayouts).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QVERIFY(layouts.size() >= 9);
    for (const QString &file : layouts)
        QTest::newRow(qPrintable(file)) << file.chopped(4);
}

// A file of any layout a release shipped opens as today's program writes the file, its rows kept.
void tst_schema::earlierlayout()
{
    QFETCH(QString, layout);
    const QString file = layout.section(u'.', 0, 0) + QStringLiteral(".mdb");
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QVERIFY(makeearlierfile(layout, path));
    QVERIFY(layoutof(path) != layoutof(datadir + "/" + file));

    keldo::Database db;
    QString error;
    QVERIFY2(db.open(path, QStringLiteral("table"), &error), qPrintable(error));
    db.close();
    QCOMPARE(layoutof(path), layoutof(datadir + "/" + file));
    QCOMPARE(Connection(path).scalar("SELECT count(*) FROM \"table\"").toInt(), 1);
}

void tst_schema::failedupgrade_data()
{
    QTest::addColumn<QByteArray>("cause");
    QTest::addColumn<QByteArray>("cure");
    QTest::addColumn<QString>("reason");

    // The first step of layout 3 succeeds, the second fails: nothing of the first may stay.
    QTest::newRow("an index named like the stamps table")
        << QByteArray(R"(CREATE INDEX letterstamps ON "table" (last))") << QByteArray("DROP INDEX letterstamps")
        << "there is already an index named letterstamps";
    QTest::newRow("a table named like the totals' index")
        << QByteArray("CREATE TABLE sold_money (x)") << QByteArray("DROP TABLE sold_money")
        << "there is already a table named sold_money";
    QTest::newRow("another program writing")
        << QByteArray("BEGIN IMMEDIATE") << QByteArray("ROLLBACK") << "database is locked";
}

// An upgrade that fails leaves the file byte for byte as it was, at its old version, and the next
// open, once the cause is gone, does the whole upgrade.
void tst_schema::failedupgrade()
{
    QFETCH(QByteArray, cause);
    QFETCH(QByteArray, cure);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("sold.mdb");
    QVERIFY(makeearlierfile("sold.2", path));
    RawConnection other(path);
    QVERIFY(other.run(cause));
    const QStringList layout = layoutof(path);
    const QByteArray content = contentof(path);

    keldo::Database db;
    QString error;
    QVERIFY(!db.open(path, QStringLiteral("table"), &error));
    QVERIFY2(error.contains("its layout could not be brought up to date") && error.contains(reason), qPrintable(error));
    QCOMPARE(layoutof(path), layout);
    QVERIFY(contentof(path) == content);

    QVERIFY(other.run(cure));
    QVERIFY2(db.open(path, QStringLiteral("table"), &error), qPrintable(error));
    db.close();
    QCOMPARE(layoutof(path), layoutof(datadir + "/sold.mdb"));
    QCOMPARE(Connection(path).scalar("SELECT count(*) FROM \"table\"").toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_schema)
#include "tst_schema.moc"
