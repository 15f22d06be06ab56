/*
 * Sets up each test's program folder: the shipped data and letters copied into a temporary folder,
 * a fixed clock, the component folder, scripted dialogs and a fresh shared state, all undone by
 * the destructor. Fixture SQL runs through one named Qt connection, "fixture", that follows
 * whichever file it was last given and is removed when the folder goes. placeprogram puts the
 * built program beside a folder, and flushdeletes runs pending deferred deletions.
 */
#include "programfolder.h"

#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "office/controlhost.h"
#include "office/security.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <unistd.h>

namespace keldo::test {

namespace {

void copytree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The target keeps the path below from, e.g. from/a/b.mdb becomes to/a/b.mdb.
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
        // Each copy is made owner read-write, whatever mode the shipped file had.
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QSqlQuery run(const QString &file, const QString &statement, const QVariantList &params)
{
    const QString name = QStringLiteral("fixture");
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // Switching to another file closes the connection first; the same file reuses it as it is.
    if (db.databaseName() != file) {
        db.close();
        db.setDatabaseName(file);
    }
    // Any failure to open, prepare or run a statement stops the whole test run with qFatal.
    if (!db.isOpen() && !db.open())
        qFatal("fixture database %s: %s", qPrintable(file), qPrintable(db.lastError().text()));
    QSqlQuery query(db);
    if (!query.prepare(statement))
        qFatal("fixture SQL %s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    for (const QVariant &value : params)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("fixture SQL %s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    // The returned query is read before the next run, which may close the shared connection to
    // open another file.
    return query;
}

} // namespace

ProgramFolder::ProgramFolder(bool open, const QDateTime &now)
{
    // A fresh copy of what a new program folder gets, never the agent's folder.
    const QString shipped = QStringLiteral(KELDO_SHIPPED_DIR);
    copytree(shipped + QStringLiteral("/data"), dir_.filePath(QStringLiteral("data")));
    copytree(shipped + QStringLiteral("/letters"), dir_.filePath(QStringLiteral("letters")));
    setnow(now);
    // The main window's timer comes from the built program folder's control library.
    setcomponentfolder(QStringLiteral(KELDO_BUILT_PROGRAM_DIR));
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs_ = scripted.get();
    // setdialogs takes ownership; dialogs_ keeps a pointer to the same object for dialogs().
    setdialogs(std::move(scripted));
    beginstate().programfolder = dir_.path();
    // Per-user settings (the remembered printer among them) stay in the folder, not the tester's home.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    if (open) {
        QString error;
        if (!opendatabases(&error))
            qFatal("opendatabases: %s", qPrintable(error));
    }
}

ProgramFolder::~ProgramFolder()
{
    endstate();
    if (QSqlDatabase::contains(QStringLiteral("fixture")))
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    setdialogs(nullptr);
    clock::usesystem();
}

QString ProgramFolder::datapath(const QString &name) const
{
    return dir_.filePath(QStringLiteral("data/") + name);
}

void ProgramFolder::setnow(const QDateTime &now)
{
    clock::setfixed(now);
}

void ProgramFolder::sql(const QString &database, const QString &statement, const QVariantList &params) const
{
    run(datapath(database), statement, params);
}

QVariant ProgramFolder::sqlvalue(const QString &database, const QString &statement, const QVariantList &params) const
{
    QSqlQuery query = run(datapath(database), statement, params);
    // The first column of the first row, or an invalid QVariant when the statement gives no row.
    return query.next() ? query.value(0) : QVariant();
}

bool placeprogram(const QString &folder, bool withtimers)
{
    QStringList files{QStringLiteral("keldo")};
    if (withtimers)
        files << QStringLiteral("Quorinpack.ocx") << QStringLiteral("components.reg");
    for (const QString &file : files) {
        const QString built = QStringLiteral(KELDO_BUILT_PROGRAM_DIR "/") + file;
        const QString copy = folder + u'/' + file;
        // A hard link is tried first, and a copy only where linking fails, as across file systems.
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(copy).constData()) != 0
            && !QFile::copy(built, copy))
            return false;
    }
    return true;
}

void flushdeletes()
{
    // Deletions queued by deleteLater run only when posted events of that type are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace keldo::test
