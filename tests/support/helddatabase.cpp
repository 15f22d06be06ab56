#include "helddatabase.h"

#include "core/storage/sharedstate.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace keldo::test {

HeldDatabase::HeldDatabase(const Database &db, const char *kind)
    : HeldDatabase(db, QStringList{QStringLiteral("BEGIN ") + QLatin1StringView(kind)})
{
}

HeldDatabase::HeldDatabase(const Database &db, const QStringList &statements)
{
    const QVariant handle = db.handle().driver()->handle();
    connection_ = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_busy_handler(static_cast<sqlite3 *>(connection_), &HeldDatabase::busy, this);
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    other.setDatabaseName(db.path());
    if (!other.open())
        qFatal("open %s: %s", qPrintable(db.path()), qPrintable(other.lastError().text()));
    for (const QString &statement : statements) {
        QSqlQuery query(other);
        if (!query.exec(statement))
            qFatal("hold %s: %s", qPrintable(db.path()), qPrintable(query.lastError().text()));
    }
}

// The read's lock lasts as long as its transaction, after the statement is done.
HeldRead::HeldRead(const Database &db)
    : HeldDatabase(db, {QStringLiteral("BEGIN"), QStringLiteral("SELECT COUNT(*) FROM %1").arg(db.quotedtable())})
{
}

HeldDatabase::~HeldDatabase()
{
    {
        QSqlDatabase other = QSqlDatabase::database(name_);
        QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(name_);
    // The program's own wait, as Database::open sets it.
    sqlite3_busy_timeout(static_cast<sqlite3 *>(connection_), 2000);
}

const Database &databasenamed(const QString &file)
{
    const SharedState &s = state();
    for (const Database *db :
         {&s.listings_db, &s.prospect_db, &s.sold_db, &s.address_db, &s.zipcode_db, &s.message_db, &s.pref_db}) {
        if (QFileInfo(db->path()).fileName() == file)
            return *db;
    }
    qFatal("no database %s", qPrintable(file));
}

int HeldDatabase::busy(void *self, int tries)
{
    if (tries == 0)
        ++static_cast<HeldDatabase *>(self)->waits_;
    return 0;
}

} // namespace keldo::test
