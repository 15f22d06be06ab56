/*
 * Simulates another program holding one of the shared SQLite databases. OtherProgram opens its own
 * Qt connection to the file, runs the given statements and keeps any transaction they start open
 * until it is destroyed, which rolls it back. HeldLock and HeldRead use it to begin a locking
 * transaction or to hold a read. BusyWaits swaps the program connection's busy timeout for a
 * handler that counts lock waits and gives up at once. HeldDatabase pairs the two for one
 * database, and databasenamed finds a shared database by its file name.
 */
#include "helddatabase.h"

#include "core/storage/sharedstate.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace keldo::test {

namespace {

sqlite3 *connectionof(const Database &db)
{
    // This reads the raw sqlite3 pointer out of the QVariant the Qt SQLite driver returns as its
    // handle.
    return *static_cast<sqlite3 *const *>(db.handle().driver()->handle().constData());
}

// Each holder its own connection, so that two can hold at once.
QString newconnectionname()
{
    static int made = 0;
    // The counter is never reused, so each holder gets its own Qt connection name and a second
    // holder doesn't replace the first.
    return QStringLiteral("other program %1").arg(++made);
}

} // namespace

BusyWaits::BusyWaits(const Database &db) : connection_(connectionof(db))
{
    // In SQLite, setting a busy handler clears the busy timeout and setting a timeout clears the
    // handler, so while this object lives there is no waiting on this connection.
    sqlite3_busy_handler(connection_, &BusyWaits::busy, this);
}

BusyWaits::~BusyWaits()
{
    // The program's own wait, as Database::open sets it.
    sqlite3_busy_timeout(connection_, 2000);
}

int BusyWaits::busy(void *self, int tries)
{
    // SQLite passes 0 on the first call for each wait, so each wait is counted once. Returning 0
    // stops the wait at once with a busy error.
    if (tries == 0)
        ++static_cast<BusyWaits *>(self)->waits_;
    return 0;
}

OtherProgram::OtherProgram(const QString &file, const QStringList &statements) : name_(newconnectionname())
{
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    other.setDatabaseName(file);
    if (!other.open())
        qFatal("open %s: %s", qPrintable(file), qPrintable(other.lastError().text()));
    QSqlQuery query(other);
    for (const QString &statement : statements) {
        // A SELECT is stepped once so its read actually starts. An empty result with no error
        // passes; an error on the step is fatal.
        if (!query.exec(statement) || (query.isSelect() && !query.next() && query.lastError().isValid()))
            qFatal("%s on %s: %s", qPrintable(statement), qPrintable(file), qPrintable(query.lastError().text()));
    }
}

OtherProgram::~OtherProgram()
{
    {
        QSqlDatabase other = QSqlDatabase::database(name_);
        QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

HeldLock::HeldLock(const QString &file, const char *kind)
    : OtherProgram(file, {QStringLiteral("BEGIN ") + QLatin1StringView(kind)})
{
}

HeldRead::HeldRead(const QString &file)
    : OtherProgram(file, {QStringLiteral("BEGIN"), QStringLiteral(R"(SELECT * FROM "table")")})
{
}

// This counts the waits on the program's own connection to db while a second connection holds a
// transaction of the given kind on the same file.
HeldDatabase::HeldDatabase(const Database &db, const char *kind) : busy_(db), lock_(db.path(), kind) {}

const Database &databasenamed(const QString &file)
{
    const SharedState &s = state();
    for (const Database *db :
         {&s.listings_db, &s.prospect_db, &s.sold_db, &s.address_db, &s.zipcode_db, &s.message_db, &s.pref_db}) {
        // Only the file name is compared, not the folder; the first of the seven shared databases
        // that matches is returned, and a name with no match ends the run.
        if (QFileInfo(db->path()).fileName() == file)
            return *db;
    }
    qFatal("no database %s", qPrintable(file));
}

} // namespace keldo::test
