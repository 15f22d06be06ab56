// The step every build runs on the program folder's data and letters (data/makemissing.cmake), called
// here as the build calls it, on copies of the sources: it makes what is missing and leaves every file
// that is there as it was, the agent's records and changes, whatever changed in the sources since.
#include "core/storage/database.h"
#include "core/storage/schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

const QString sourcedata = QStringLiteral(KELDO_SOURCE_DIR "/data");
// The schema files of earlier releases, named <file>.<layout>.sql.
const QString earlierlayouts = QStringLiteral(KELDO_SOURCE_DIR "/tests/core/fixtures/schema");

// Runs a script of statements on a database file outside the program; false, with SQLite's message.
bool runsql(const QString &path, const QByteArray &script)
{
    sqlite3 *db = nullptr;
    bool ok =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        == SQLITE_OK;
    char *message = nullptr;
    ok = ok && sqlite3_exec(db, script.constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok)
        qWarning("%s: %s", qPrintable(path), message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

// The first value of a query, as text; empty when there is none.
QString sqlvalue(const QString &path, const QByteArray &query)
{
    sqlite3 *db = nullptr;
    QString value;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, query.constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

QByteArray contentof(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool append(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(text) == text.size();
}

// What a file is: its bytes and the file itself (a file replaced under the same name is another).
struct Snapshot {
    QByteArray content;
    ino_t inode = 0;
    bool operator==(const Snapshot &other) const = default;
};

QMap<QString, Snapshot> snapshot(const QString &folder)
{
    QMap<QString, Snapshot> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        struct stat info = {};
        ::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &info);
        files.insert(name, {contentof(QDir(folder).filePath(name)), info.st_ino});
    }
    return files;
}

// A copy of the data folder's sources that the test may change, with only a few zip codes (all the
// test needs of them), and the data folder made from them.
class Folders {
public:
    Folders()
    {
        for (const QString &sub : {QStringLiteral("schema"), QStringLiteral("files")}) {
            QDir().mkpath(sources(sub));
            for (const QString &name : QDir(sourcedata + "/" + sub).entryList(QDir::Files))
                QFile::copy(sourcedata + "/" + sub + "/" + name, sources(sub + "/" + name));
        }
        QDir().mkpath(sources("zipcodes"));
        const QList<QByteArray> zipcodes = contentof(sourcedata + "/zipcodes/zipcodes.csv").split('\n');
        QFile rows(sources("zipcodes/zipcodes.csv"));
        if (rows.open(QIODevice::WriteOnly))
            rows.write(zipcodes.mid(0, 4).join('\n') + '\n');
    }

    QString sources(const QString &name = {}) const { return dir_.filePath("sources/" + name); }
    QString data(const QString &name = {}) const { return dir_.filePath("data/" + name); }
    QString path(const QString &name) const { return dir_.filePath(name); }

    // Runs the step on the data folder as the build does; true when it ends well.
    bool makemissing(const QString &sqlite3 = QStringLiteral(KELDO_SQLITE3))
    {
        QProcess step;
        step.setProcessChannelMode(QProcess::MergedChannels);
        step.start(QStringLiteral(KELDO_CMAKE_COMMAND),
                   {"-DDEST=" + data(), "-DSCHEMAS=" + sources("schema"), "-DROWS=" + sources(), "-DSQLITE3=" + sqlite3,
                    "-DFILES=" + sources("files/*"), "-P", sourcedata + "/makemissing.cmake"});
        step.waitForFinished(-1);
        output = QString::fromLocal8Bit(step.readAll());
        return step.exitStatus() == QProcess::NormalExit && step.exitCode() == 0;
    }

    // The databases and files the sources make.
    QStringList made() const
    {
        QStringList names;
        for (const QString &schema : QDir(sources("schema")).entryList({QStringLiteral("*.sql")}, QDir::Files))
            names << schema.chopped(4) + QStringLiteral(".mdb");
        return names + QDir(sources("files")).entryList(QDir::Files);
    }

    // Temporary files left in the data folder.
    QStringList leftovers() const { return QDir(data()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden); }

    QString output;

private:
    QTemporaryDir dir_;
};

// A record the agent added to each database, and how to find it again.
struct AgentRecord {
    QByteArray write;
    QByteArray find;
    QString found;
};

const QMap<QString, AgentRecord> &agentrecords()
{
    static const QMap<QString, AgentRecord> records{
        {"database.mdb",
         {"UPDATE preference_table SET salespersonname = 'Ann Lee'", "SELECT salespersonname FROM preference_table",
          "Ann Lee"}},
        {"listings.mdb",
         {R"(INSERT INTO "table" (id, first, last) VALUES (7, 'Ann', 'Lee'))", R"(SELECT last FROM "table")", "Lee"}},
        {"prospect.mdb",
         {R"(INSERT INTO "table" (id, first, last) VALUES (7, 'Bo', 'Ray'))", R"(SELECT last FROM "table")", "Ray"}},
        {"sold.mdb",
         {R"(INSERT INTO "table" (id, first, last, datesold) VALUES (7, 'Cy', 'Fox', '2025-02-03'))",
          R"(SELECT datesold FROM "table")", "2025-02-03"}},
        {"address.mdb",
         {R"(INSERT INTO "table" (id, first, last) VALUES (7, 'Di', 'Oak'))", R"(SELECT last FROM "table")", "Oak"}},
        {"zipcodes.mdb",
         {R"(INSERT INTO "table" (z_city, z_state, z_zip) VALUES ('Agentville', 'MI', '49999'))",
          R"(SELECT z_zip FROM "table" WHERE z_city = 'Agentville')", "49999"}},
        {"messagedata.mdb",
         {R"(INSERT INTO "table" (messageid, messagetype, messagedate, messagetime) VALUES (7, 4, '2025-01-02', '08:30'))",
          R"(SELECT messagedate FROM "table")", "2025-01-02"}},
    };
    return records;
}

} // namespace

class tst_datafolder : public QObject {
    Q_OBJECT

private slots:
    void rebuildkeepstheagentsfiles();
    void olderlayoutisbroughtuptodatewhenopened();
    void filemademeanwhileiskept();
    void failedmakingleavesnohalffile();
};

// Run, then a record written into every database and every file the agent may change changed, then
// every source changed as a newer release changes it, then run again: every file stays the very file
// it was, byte for byte; only what was missing is made, from the sources as they are now.
void tst_datafolder::rebuildkeepstheagentsfiles()
{
    Folders folders;
    QVERIFY2(folders.makemissing(), qPrintable(folders.output));
    QStringList made = folders.made();
    made.sort();
    QCOMPARE(QDir(folders.data()).entryList(QDir::Files | QDir::Hidden), made);
    QCOMPARE(sqlvalue(folders.data("zipcodes.mdb"), R"(SELECT count(*) FROM "table")"), QString("3"));

    QStringList databases = agentrecords().keys();
    QCOMPARE(databases, made.filter(".mdb"));
    for (const QString &file : databases)
        QVERIFY(runsql(folders.data(file), agentrecords()[file].write));
    for (const QString &file : made.filter(QRegularExpression("\\.(txt|ini)$")))
        QVERIFY(append(folders.data(file), "the agent's line\r\n"));
    QVERIFY(append(folders.data("P2025.FIL"), "the agent's planner year"));

    for (const QString &schema : QDir(folders.sources("schema")).entryList(QDir::Files))
        QVERIFY(append(folders.sources("schema/" + schema), "\nCREATE TABLE newrelease (x);\n"));
    QVERIFY(append(folders.sources("zipcodes/zipcodes.csv"), "Newtown,MI,49998\n"));
    for (const QString &file : QDir(folders.sources("files")).entryList(QDir::Files))
        QVERIFY(append(folders.sources("files/" + file), "a newer release's line\r\n"));

    const QMap<QString, Snapshot> before = snapshot(folders.data());
    // Taken away to be made anew, and what a run cut short left.
    QVERIFY(QFile::remove(folders.data("address.mdb")));
    QVERIFY(QFile::remove(folders.data("garage.txt")));
    QVERIFY(append(folders.data(".sold.mdb.making-cutshort"), "half a database"));

    QVERIFY2(folders.makemissing(), qPrintable(folders.output));
    const QMap<QString, Snapshot> after = snapshot(folders.data());
    for (auto kept = before.begin(); kept != before.end(); ++kept) {
        if (kept.key() != "address.mdb" && kept.key() != "garage.txt")
            QVERIFY2(after.value(kept.key()) == kept.value(), qPrintable(kept.key()));
    }
    for (const QString &file : databases) {
        if (file != "address.mdb")
            QCOMPARE(sqlvalue(folders.data(file), agentrecords()[file].find), agentrecords()[file].found);
    }
    QCOMPARE(sqlvalue(folders.data("zipcodes.mdb"), R"(SELECT count(*) FROM "table")"), QString("4"));

    QCOMPARE(sqlvalue(folders.data("address.mdb"), R"(SELECT count(*) FROM "table")"), QString("0"));
    QCOMPARE(sqlvalue(folders.data("address.mdb"), "SELECT count(*) FROM newrelease"), QString("0"));
    QVERIFY(contentof(folders.data("garage.txt")).endsWith("a newer release's line\r\n"));
    QCOMPARE(folders.leftovers(), QStringList());
    QCOMPARE(QDir(folders.data()).entryList(QDir::Files).size(), made.size() + 1);
}

// A database of an older layout is left to the program, which brings it up to date as it opens it.
void tst_datafolder::olderlayoutisbroughtuptodatewhenopened()
{
    Folders folders;
    const QStringList layouts{"listings.1", "prospect.1", "sold.1", "messagedata.1"};
    QVERIFY(QDir().mkpath(folders.data()));
    for (const QString &layout : layouts) {
        const QString file = layout.section(u'.', 0, 0) + ".mdb";
        QVERIFY(runsql(folders.data(file), contentof(earlierlayouts + "/" + layout + ".sql")));
        QVERIFY(runsql(folders.data(file), agentrecords()[file].write));
    }
    const QMap<QString, Snapshot> before = snapshot(folders.data());

    QVERIFY2(folders.makemissing(), qPrintable(folders.output));
    for (const QString &layout : layouts) {
        const QString file = layout.section(u'.', 0, 0) + ".mdb";
        QVERIFY2(snapshot(folders.data()).value(file) == before.value(file), qPrintable(file));
        keldo::Database db;
        QString error;
        QVERIFY2(db.open(folders.data(file), QStringLiteral("table"), &error), qPrintable(error));
        db.close();
        QCOMPARE(sqlvalue(folders.data(file), "PRAGMA user_version").toInt(), keldo::schemaversion(file));
        QVERIFY(keldo::schemaversion(file) > 1);
        QCOMPARE(sqlvalue(folders.data(file), agentrecords()[file].find), agentrecords()[file].found);
    }
}

// A database put in place by someone else while the step made its own is kept: the step's own goes.
void tst_datafolder::filemademeanwhileiskept()
{
    Folders folders;
    // In place of sqlite3: first puts a file where the database the step is making will go (its
    // temporary name is .<name>.making-<random>), then does the real work.
    const QString standin = folders.path("sqlite3");
    QFile script(standin);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "made=$(dirname \"$2\")/$(basename \"$2\" | sed 's/^\\.//; s/\\.making-.*//')\n"
                 "printf 'made meanwhile' > \"$made\"\n"
                 "exec '" KELDO_SQLITE3 "' \"$@\"\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

    QVERIFY2(folders.makemissing(standin), qPrintable(folders.output));
    for (const QString &file : agentrecords().keys())
        QCOMPARE(contentof(folders.data(file)), QByteArray("made meanwhile"));
    QCOMPARE(folders.leftovers(), QStringList());
}

// A database that cannot be made whole is not made at all, under its name or another; once its source
// is mended, the next run makes it.
void tst_datafolder::failedmakingleavesnohalffile()
{
    Folders folders;
    const QByteArray schema = contentof(folders.sources("schema/sold.sql"));
    QVERIFY(append(folders.sources("schema/sold.sql"), "\nINSERT INTO nosuchtable VALUES (1);\n"));
    QVERIFY(!folders.makemissing());
    QVERIFY2(folders.output.contains("sold.mdb"), qPrintable(folders.output));
    QVERIFY(!QFile::exists(folders.data("sold.mdb")));
    QCOMPARE(folders.leftovers(), QStringList());

    QFile mended(folders.sources("schema/sold.sql"));
    QVERIFY(mended.open(QIODevice::WriteOnly) && mended.write(schema) == schema.size());
    mended.close();
    QVERIFY2(folders.makemissing(), qPrintable(folders.output));
    QCOMPARE(sqlvalue(folders.data("sold.mdb"), "PRAGMA user_version").toInt(), keldo::schemaversion("sold.mdb"));
}

QTEST_GUILESS_MAIN(tst_datafolder)
#include "tst_datafolder.moc"
