// The steps that make and fill the agent's data folder, called here as the install and scripts/run call
// them, on scratch folders and copies of the sources. The data step (data/makemissing.cmake) makes what
// is missing and leaves every file that is there as it was, the agent's records and changes, whatever
// changed in the sources since; it makes no database beside a log whose database is gone. The carry-over
// (data/carryover.cmake) brings an earlier release's data folder over once and never over a file; one cut
// short is finished by the next step that holds the folder, scripts/run's or the install's
// (data/installdata.cmake), and no two of them run on one folder at once.
#include "core/storage/database.h"
#include "core/storage/filehold.h"
#include "core/storage/schema.h"
#include "scratchfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <unistd.h>

using keldo::test::contentof;
using keldo::test::programfoldersnapshot;
using keldo::test::snapshot;

namespace {

const QString sourcedata = QStringLiteral(KELDO_SOURCE_DIR "/data");
// The schema files of earlier releases, named <file>.<layout>.sql.
const QString earlierlayouts = QStringLiteral(KELDO_SOURCE_DIR "/tests/core/fixtures/schema");

// Runs a script of statements on a database file outside the program; false, with SQLite's message.
// With `keeplog`, a database in write-ahead mode keeps its log when closed, as after a crash.
bool runsql(const QString &path, const QByteArray &script, bool keeplog = false)
{
    sqlite3 *db = nullptr;
    bool ok =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        == SQLITE_OK;
    if (ok && keeplog)
        ok = sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK;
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

bool append(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(text) == text.size();
}

QStringList carryoverarguments(const QString &from, const QString &to, const QStringList &more = {})
{
    return QStringList{"-DFROM=" + from, "-DTO=" + to} + more + QStringList{"-P", sourcedata + "/carryover.cmake"};
}

QStringList installdataarguments(const QString &folder)
{
    return {"-DFOLDER=" + folder, "-DSQLITE3=" KELDO_SQLITE3, "-P", sourcedata + "/installdata.cmake"};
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

    // Runs the step on a data folder (this one unless named) as the install does; true when it ends well.
    bool makemissing(const QString &sqlite3 = QStringLiteral(KELDO_SQLITE3), const QString &folder = {})
    {
        return keldo::test::runcmake({"-DDEST=" + (folder.isEmpty() ? data() : folder),
                                      "-DSCHEMAS=" + sources("schema"), "-DROWS=" + sources(), "-DSQLITE3=" + sqlite3,
                                      "-DFILES=" + sources("files"), "-P", sourcedata + "/makemissing.cmake"},
                                     &output);
    }

    // Runs the carry-over from one program folder into another, as scripts/run does.
    bool carryover(const QString &from, const QString &to)
    {
        return keldo::test::runcmake(carryoverarguments(from, to), &output);
    }

    // Runs the install's data step on a program folder, from the data folder's own sources.
    bool installdata(const QString &folder) { return keldo::test::runcmake(installdataarguments(folder), &output); }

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

// A step run beside the test, as in another terminal, with its output read as it comes.
class Step {
public:
    explicit Step(const QStringList &arguments)
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(KELDO_CMAKE_COMMAND), arguments);
    }
    ~Step()
    {
        process_.closeWriteChannel();
        process_.kill();
        process_.waitForFinished(-1);
    }

    // Waits until the step has said the text; false when it ended without.
    bool says(const QString &text)
    {
        while (!output_.contains(text)) {
            if (!process_.waitForReadyRead(-1))
                return false;
            output_ += QString::fromLocal8Bit(process_.readAll());
        }
        return true;
    }

    // A power cut, as far as the step can tell.
    void cut()
    {
        process_.kill();
        process_.waitForFinished(-1);
    }

    // Lets a step stopped by STOPAFTER go on; true when it then ends well.
    bool goon()
    {
        process_.write("\n");
        process_.closeWriteChannel();
        return ended();
    }

    bool ended()
    {
        process_.waitForFinished(-1);
        output_ += QString::fromLocal8Bit(process_.readAll());
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    const QString &output() const { return output_; }

private:
    QProcess process_;
    QString output_;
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

// An earlier release's program folder as the agent left it in build/program: a record in every database,
// the messages in write-ahead mode with the last one still in the log only (as a crash leaves it), a
// planner year file, the lock file and the letter templates, one of them edited.
bool makeoldfolder(Folders &folders, const QString &old)
{
    if (!folders.makemissing(QStringLiteral(KELDO_SQLITE3), old + "/data"))
        return false;
    for (auto record = agentrecords().cbegin(); record != agentrecords().cend(); ++record) {
        const bool logged = record.key() == "messagedata.mdb";
        if (!runsql(old + "/data/" + record.key(), (logged ? "PRAGMA journal_mode = WAL; " : "") + record->write,
                    logged))
            return false;
    }
    const QString letters = QStringLiteral(KELDO_SOURCE_DIR "/letters");
    bool ok = append(old + "/data/P2025.FIL", "the agent's planner year") && append(old + "/data/keldo.lock", "")
              && QDir().mkpath(old + "/letters");
    for (const QString &name : QDir(letters).entryList({QStringLiteral("*.rtf")}, QDir::Files))
        ok = ok && QFile::copy(letters + "/" + name, old + "/letters/" + name);
    return ok && append(old + "/letters/Follow Up.rtf", "the agent's edit");
}

} // namespace

class tst_datafolder : public QObject {
    Q_OBJECT

private slots:
    void rebuildkeepstheagentsfiles();
    void olderlayoutisbroughtuptodatewhenopened();
    void filemademeanwhileiskept();
    void failedmakingleavesnohalffile();
    void orphanlogisrefused_data();
    void orphanlogisrefused();
    void carryoveronce();
    void nocarryover_data();
    void nocarryover();
    void cutcarryoverisfinished_data();
    void cutcarryoverisfinished();
    void tworunsatonce();
    void oldlognevercomesbesidetheagentsdatabase();
    void linksarecarriedaslinks();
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

    const QMap<QString, keldo::test::FileSnapshot> before = snapshot(folders.data());
    // Taken away to be made anew, and what a run cut short left.
    QVERIFY(QFile::remove(folders.data("address.mdb")));
    QVERIFY(QFile::remove(folders.data("garage.txt")));
    QVERIFY(append(folders.data(".sold.mdb.making-cutshort"), "half a database"));

    QVERIFY2(folders.makemissing(), qPrintable(folders.output));
    const QMap<QString, keldo::test::FileSnapshot> after = snapshot(folders.data());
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
    const QMap<QString, keldo::test::FileSnapshot> before = snapshot(folders.data());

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

void tst_datafolder::orphanlogisrefused_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("refused");
    QTest::newRow("write-ahead log") << "messagedata.mdb-wal" << true;
    QTest::newRow("rollback journal") << "listings.mdb-journal" << true;
    // The log's index holds no changes, and SQLite makes it anew.
    QTest::newRow("log index alone") << "sold.mdb-shm" << false;
}

// A log whose database was removed after a run that did not end cleanly holds that database's changes,
// which SQLite would replay into a new database of the name: the step names the log and makes nothing,
// and the log stays the agent's to remove.
void tst_datafolder::orphanlogisrefused()
{
    QFETCH(QString, log);
    QFETCH(bool, refused);
    Folders folders;
    QVERIFY(QDir().mkpath(folders.data()));
    QVERIFY(append(folders.data(log), "the old changes"));
    const QString database = folders.data(log.section(u'-', 0, 0));

    QCOMPARE(folders.makemissing(), !refused);
    QCOMPARE(contentof(folders.data(log)), QByteArray("the old changes"));
    if (!refused) {
        QCOMPARE(sqlvalue(database, R"(SELECT count(*) FROM "table")"), QString("0"));
        return;
    }
    const QString said = folders.output.simplified();
    QVERIFY2(said.contains("With KELDO closed, remove " + folders.data(log) + " (or put its "), qPrintable(said));
    QVERIFY2(said.contains("Nothing was made."), qPrintable(said));
    QCOMPARE(QDir(folders.data()).entryList(QDir::Files | QDir::Hidden), QStringList{log});

    QVERIFY(QFile::remove(folders.data(log)));
    QVERIFY2(folders.makemissing(), qPrintable(folders.output));
    QCOMPARE(sqlvalue(database, R"(SELECT count(*) FROM "table")"), QString("0"));
}

// The old folder's data and letters come over whole, the log with its database, and never over a file
// of the agent's folder; the old folder stays as it was. After that, not even a reset (the databases
// removed) brings them over again.
void tst_datafolder::carryoveronce()
{
    Folders folders;
    const QString old = folders.path("build/program");
    const QString agent = folders.path("KELDO");
    QVERIFY(makeoldfolder(folders, old));
    const AgentRecord &message = agentrecords()["messagedata.mdb"];
    // The message is in the log only: the database file alone does not have it.
    QVERIFY(QFile::copy(old + "/data/messagedata.mdb", folders.path("alone.mdb")));
    QCOMPARE(sqlvalue(folders.path("alone.mdb"), message.find), QString());
    QVERIFY(QDir().mkpath(agent + "/letters"));
    QVERIFY(append(agent + "/letters/Thank You.rtf", "the agent's own"));
    const auto oldfiles = snapshot(old);
    QVERIFY(oldfiles.contains("data/messagedata.mdb-wal"));

    QVERIFY2(folders.carryover(old, agent), qPrintable(folders.output));
    QCOMPARE(snapshot(old), oldfiles);
    const auto carried = programfoldersnapshot(agent);
    const QString said = folders.output.simplified();
    for (auto file = oldfiles.cbegin(); file != oldfiles.cend(); ++file) {
        if (file.key() == "data/keldo.lock") {
            QVERIFY(!carried.contains(file.key()));
        } else if (file.key() == "letters/Thank You.rtf") {
            QCOMPARE(carried.value(file.key()).content, QByteArray("the agent's own"));
            QVERIFY2(said.contains("Kept, as they were already there: " + file.key()), qPrintable(said));
        } else {
            QVERIFY2(carried.value(file.key()).content == file->content, qPrintable(file.key()));
            QVERIFY2(said.contains(" " + file.key() + " "), qPrintable(file.key()));
        }
    }
    QVERIFY2(said.startsWith("Carried over from " + old + " into " + agent), qPrintable(said));
    QVERIFY(carried.contains("carriedover.txt"));
    // All but the lock file, and the note of what came over.
    QCOMPARE(carried.size(), oldfiles.size());
    for (auto record = agentrecords().cbegin(); record != agentrecords().cend(); ++record)
        QCOMPARE(sqlvalue(agent + "/data/" + record.key(), record->find), record->found);

    // The agent's reset: every database removed with its logs, then the step run again.
    for (const QString &file : QDir(agent + "/data").entryList({QStringLiteral("*.mdb*")}, QDir::Files))
        QVERIFY(QFile::remove(agent + "/data/" + file));
    QVERIFY2(folders.carryover(old, agent), qPrintable(folders.output));
    QVERIFY2(!folders.output.contains("Carried over"), qPrintable(folders.output));
    QVERIFY2(folders.makemissing(QStringLiteral(KELDO_SQLITE3), agent + "/data"), qPrintable(folders.output));
    for (auto record = agentrecords().cbegin(); record != agentrecords().cend(); ++record) {
        if (record.key() != "database.mdb")
            QCOMPARE(sqlvalue(agent + "/data/" + record.key(), record->find), QString());
    }
}

void tst_datafolder::nocarryover_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("said");
    QTest::newRow("the agent's folder has a database") << "database" << QString();
    QTest::newRow("the old folder has none") << "no old database" << QString();
    QTest::newRow("KELDO runs on the old folder")
        << "old folder held"
        << "KELDO is already running with the data folder <old>/data. Close it first. Nothing was copied.";
    QTest::newRow("a log without its database in the agent's folder")
        << "orphan log"
        << "With KELDO closed, remove <agent>/data/messagedata.mdb-wal (or put its messagedata.mdb back)";
}

// Where the agent's folder already has data, or there is none to bring, nothing is copied and nothing
// said; where the old folder is in use or a database would go beside a stray log, the step stops and
// says why. Either way neither folder changes.
void tst_datafolder::nocarryover()
{
    QFETCH(QString, situation);
    QFETCH(QString, said);
    Folders folders;
    const QString old = folders.path("build/program");
    const QString agent = folders.path("KELDO");
    QVERIFY(makeoldfolder(folders, old));
    QVERIFY(QDir().mkpath(agent + "/data"));
    keldo::FileHold hold;
    if (situation == "database")
        QVERIFY(append(agent + "/data/sold.mdb", "the agent's"));
    else if (situation == "no old database")
        for (const QString &file : QDir(old + "/data").entryList({QStringLiteral("*.mdb*")}, QDir::Files))
            QVERIFY(QFile::remove(old + "/data/" + file));
    else if (situation == "old folder held")
        QCOMPARE(hold.take(old + "/data/keldo.lock"), keldo::FileHold::Take::taken);
    else if (situation == "orphan log")
        QVERIFY(append(agent + "/data/messagedata.mdb-wal", "the old changes"));
    const auto oldfiles = snapshot(old);
    const auto agentfiles = snapshot(agent);

    QCOMPARE(folders.carryover(old, agent), said.isEmpty());
    if (said.isEmpty())
        QCOMPARE(folders.output, QString());
    else
        QVERIFY2(folders.output.simplified().contains(QString(said).replace("<old>", old).replace("<agent>", agent)),
                 qPrintable(folders.output));
    QCOMPARE(snapshot(old), oldfiles);
    QCOMPARE(programfoldersnapshot(agent), agentfiles);
}

namespace {

QString linktarget(const QString &path)
{
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, length));
}

// What is wrong with the agent's folder after a carry-over, if anything: each old file must be there as
// it was in the old folder, once, but for the lock file and the template the agent had (`own`), which
// stays the very file it was; every file that was in place before (`placed`) stays the file it was;
// nothing of the carry-over is left; the note names each file once, and every record can be found.
QString whatiswrong(const QString &agent, const QMap<QString, keldo::test::FileSnapshot> &oldfiles,
                    const keldo::test::FileSnapshot &own, const QMap<QString, keldo::test::FileSnapshot> &placed)
{
    const auto files = programfoldersnapshot(agent);
    const QString note = QString::fromUtf8(contentof(agent + "/carriedover.txt"));
    QStringList expected{"carriedover.txt"};
    for (auto file = oldfiles.cbegin(); file != oldfiles.cend(); ++file) {
        if (file.key() == "data/keldo.lock")
            continue;
        expected << file.key();
        if (file.key() == "letters/Thank You.rtf") {
            if (files.value(file.key()) != own)
                return "the agent's own " + file.key() + " is not the file it was";
        } else if (files.value(file.key()).content != file->content) {
            return file.key() + " is not the old folder's";
        } else if (note.count("\n  " + file.key() + "\n") != 1) {
            return file.key() + " is not named once in the note: " + note;
        }
    }
    expected.sort();
    if (files.keys() != expected)
        return "the folder holds " + files.keys().join(", ");
    for (auto file = placed.cbegin(); file != placed.cend(); ++file) {
        if (!QFileInfo(file.key()).fileName().startsWith(u'.') && files.value(file.key()) != file.value())
            return file.key() + " was replaced";
    }
    if (!note.contains("Kept, as they were already there:\n  letters/Thank You.rtf\n"))
        return "the note does not say the agent's template was kept: " + note;
    for (auto record = agentrecords().cbegin(); record != agentrecords().cend(); ++record) {
        if (sqlvalue(agent + "/data/" + record.key(), record->find) != record->found)
            return "the agent's record in " + record.key() + " is not there";
    }
    return {};
}

} // namespace

void tst_datafolder::cutcarryoverisfinished_data()
{
    QTest::addColumn<QString>("cuts");
    QTest::newRow("while copying") << "copies";
    QTest::newRow("at each move") << "moves";
    // The move's link to the new name made, its waiting name not yet removed.
    QTest::newRow("inside a move") << "inside";
}

// A carry-over killed after a step (a power cut, a closed terminal), then the next scripts/run or an
// install alone: every file comes once, none replaced, a log with its database, and the note is written.
// The paths read as patterns, and neither the old folder nor the new one is taken for one.
void tst_datafolder::cutcarryoverisfinished()
{
    QFETCH(QString, cuts);
    Folders folders;
    const QString old = folders.path("repo [x] y/build/program");
    QVERIFY(makeoldfolder(folders, old));
    const auto oldfiles = snapshot(old);
    // All but the lock file and the template the agent has come: each copied, then each moved.
    const int files = oldfiles.size() - 2;
    QList<int> steps;
    if (cuts == "copies")
        steps = {1, files};
    else if (cuts == "inside")
        steps = {files + 1};
    else
        for (int move = 1; move <= files; ++move)
            steps << files + move;

    for (const int step : steps) {
        const QString agent = folders.path(QStringLiteral("KELDO [office] %1").arg(step));
        QVERIFY(QDir().mkpath(agent + "/letters"));
        QVERIFY(append(agent + "/letters/Thank You.rtf", "the agent's own"));
        const keldo::test::FileSnapshot own = snapshot(agent).value("letters/Thank You.rtf");
        {
            Step cutshort(carryoverarguments(old, agent, {"-DSTOPAFTER=" + QString::number(step)}));
            QVERIFY2(cutshort.says("Stopped after step "), qPrintable(cutshort.output()));
            cutshort.cut();
        }
        const auto placed = snapshot(agent);
        if (cuts == "inside") {
            QStringList moved = placed.keys().filter(QRegularExpression("(^|/)[^./][^/]*$"));
            moved.removeOne("letters/Thank You.rtf");
            QCOMPARE(moved.size(), 1);
            const QFileInfo place(agent + "/" + moved.first());
            const QString waiting = place.path() + "/." + place.fileName() + ".carrying-over";
            QCOMPARE(::link(QFile::encodeName(place.filePath()).constData(), QFile::encodeName(waiting).constData()),
                     0);
        }
        const bool byinstall = step % 2 == 0;
        QVERIFY2(byinstall ? folders.installdata(agent) : folders.carryover(old, agent), qPrintable(folders.output));
        const QString wrong = whatiswrong(agent, oldfiles, own, placed);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("cut after step %1, finished by %2: %3")
                                                 .arg(step)
                                                 .arg(byinstall ? "the install" : "scripts/run")
                                                 .arg(wrong)));
    }
    QCOMPARE(snapshot(old), oldfiles);
}

// scripts/run twice at once, or scripts/run and an install: while one carries over, the others wait and
// neither make nor remove anything; then they find it done and make nothing empty.
void tst_datafolder::tworunsatonce()
{
    Folders folders;
    const QString old = folders.path("build/program");
    const QString agent = folders.path("KELDO");
    QVERIFY(makeoldfolder(folders, old));
    const auto oldfiles = snapshot(old);
    const int files = oldfiles.size() - 1;

    Step first(carryoverarguments(old, agent, {"-DSTOPAFTER=" + QString::number(files + 3)}));
    QVERIFY2(first.says("Stopped after step "), qPrintable(first.output()));
    const auto midway = snapshot(agent);
    Step second(carryoverarguments(old, agent));
    Step install(installdataarguments(agent));
    const QString waiting = "Another run is installing KELDO into " + agent + ": waiting for it to finish.";
    QVERIFY2(second.says(waiting), qPrintable(second.output()));
    QVERIFY2(install.says(waiting), qPrintable(install.output()));
    QCOMPARE(snapshot(agent), midway);

    QVERIFY2(first.goon(), qPrintable(first.output()));
    QVERIFY2(second.ended(), qPrintable(second.output()));
    QVERIFY2(install.ended(), qPrintable(install.output()));
    QVERIFY2(first.output().contains("Carried over from " + old), qPrintable(first.output()));
    QVERIFY2(!second.output().contains("Carried over"), qPrintable(second.output()));
    QVERIFY2(!install.output().contains("Created"), qPrintable(install.output()));
    const auto carried = snapshot(agent);
    for (auto file = oldfiles.cbegin(); file != oldfiles.cend(); ++file) {
        if (file.key() != "data/keldo.lock")
            QVERIFY2(carried.value(file.key()).content == file->content, qPrintable(file.key()));
    }
    for (auto record = agentrecords().cbegin(); record != agentrecords().cend(); ++record)
        QCOMPARE(sqlvalue(agent + "/data/" + record.key(), record->find), record->found);
}

// A program folder whose path reads as a pattern ("[office]" is a class of one letter) holds the agent's
// databases but no note, and the old folder's KELDO did not end cleanly: its log never comes beside the
// agent's database, where SQLite would replay it over the agent's rows.
void tst_datafolder::oldlognevercomesbesidetheagentsdatabase()
{
    Folders folders;
    const QString old = folders.path("build/program");
    const QString agent = folders.path("KELDO [office]");
    QVERIFY2(folders.makemissing(QStringLiteral(KELDO_SQLITE3), old + "/data"), qPrintable(folders.output));
    QVERIFY(runsql(old + "/data/listings.mdb",
                   R"(PRAGMA journal_mode = WAL; INSERT INTO "table" (id, first, last) VALUES (8, 'Old', 'Row'))",
                   true));
    QVERIFY(QFile::exists(old + "/data/listings.mdb-wal"));
    QVERIFY2(folders.makemissing(QStringLiteral(KELDO_SQLITE3), agent + "/data"), qPrintable(folders.output));
    for (auto record = agentrecords().cbegin(); record != agentrecords().cend(); ++record)
        QVERIFY(runsql(agent + "/data/" + record.key(), record->write));
    const auto data = snapshot(agent + "/data");

    QVERIFY2(folders.carryover(old, agent), qPrintable(folders.output));
    QCOMPARE(folders.output, QString());
    QVERIFY2(folders.installdata(agent), qPrintable(folders.output));
    QCOMPARE(snapshot(agent + "/data"), data);
    QVERIFY(!QFile::exists(agent + "/carriedover.txt"));
    QCOMPARE(sqlvalue(agent + "/data/listings.mdb", R"(SELECT group_concat(last) FROM "table")"), QString("Lee"));
}

// A link in the old folder comes as a link to the same place, a place in the old folder being the same
// place in the new one; a link to a folder, or to nothing, stops nothing.
void tst_datafolder::linksarecarriedaslinks()
{
    Folders folders;
    const QString old = folders.path("build/program");
    const QString agent = folders.path("KELDO");
    const QString outside = folders.path("Letters elsewhere");
    QVERIFY(makeoldfolder(folders, old));
    QVERIFY(QDir().mkpath(outside) && append(outside + "/Offer.rtf", "an offer"));
    QVERIFY(QDir().mkpath(old + "/letters/Drafts") && append(old + "/letters/Drafts/Draft.rtf", "a draft"));
    struct Link {
        QString name;
        QString target;
        QString carried;
    };
    const QList<Link> links{
        {"letters/Elsewhere", outside, outside},
        {"letters/Current.rtf", "Follow Up.rtf", "Follow Up.rtf"},
        {"letters/Drafts Link", old + "/letters/Drafts", agent + "/letters/Drafts"},
        {"letters/Up", "../../..", QDir::cleanPath(old + "/../..")},
        {"data/Gone.txt", folders.path("nowhere"), folders.path("nowhere")},
    };
    for (const Link &link : links)
        QCOMPARE(
            ::symlink(QFile::encodeName(link.target).constData(), QFile::encodeName(old + "/" + link.name).constData()),
            0);
    const auto oldfiles = snapshot(old);

    QVERIFY2(folders.carryover(old, agent), qPrintable(folders.output));
    QCOMPARE(snapshot(old), oldfiles);
    const QString note = QString::fromUtf8(contentof(agent + "/carriedover.txt"));
    for (const Link &link : links) {
        QCOMPARE(linktarget(agent + "/" + link.name), link.carried);
        QVERIFY2(note.contains("\n  " + link.name + "\n"), qPrintable(note));
    }
    QCOMPARE(contentof(agent + "/letters/Drafts/Draft.rtf"), QByteArray("a draft"));
    QCOMPARE(contentof(agent + "/letters/Elsewhere/Offer.rtf"), QByteArray("an offer"));
    QCOMPARE(contentof(agent + "/letters/Current.rtf"), contentof(old + "/letters/Follow Up.rtf"));
}

QTEST_GUILESS_MAIN(tst_datafolder)
#include "tst_datafolder.moc"
