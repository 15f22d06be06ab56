#include "core/storage/database.h"

#include "core/storage/schema.h"

#include "core/storage/exactsum.h"
#include "core/storage/failure.h"
#include "core/storage/outsidefile.h"
#include "core/storage/patternmatch.h"
#include "core/storage/testseams.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace keldo {

namespace {

QString nextconnectionname()
{
    static int counter = 0;
    return QStringLiteral("keldo-db-%1").arg(++counter);
}

bool prepareandrun(QSqlQuery &query, const QString &sql, const QVariantList &params, QString *error)
{
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        if (error)
            *error = sqlitereason(query.lastError());
        return false;
    }
    for (const QVariant &value : params)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = sqlitereason(query.lastError());
        return false;
    }
    return true;
}

// A null text would be stored as NULL; only an invalid QVariant means "no value".
QVariant storable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("");
    return value;
}

// The SQLite connection behind a Qt handle; null for another driver.
sqlite3 *connectionof(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

// Registers the program's own SQL functions on the connection behind a Qt handle: the search boxes'
// pattern matcher and the exact sum and average of amounts.
void installfunctions(const QSqlDatabase &db)
{
    if (sqlite3 *connection = connectionof(db)) {
        installtypedlike(connection);
        installsumfunctions(connection);
    }
}

// What a test has the opens find for a file's file system in place of its own.
std::function<quint32(const QString &)> &filesystemhook()
{
    static std::function<quint32(const QString &)> hook;
    return hook;
}

// The type of the file system an open file lies on (statfs's f_type); 0 when it cannot be told.
quint32 filesystemof(const QFile &opened, const QString &path)
{
    if (filesystemhook())
        return filesystemhook()(path);
    struct statfs info = {};
    return ::fstatfs(opened.handle(), &info) == 0 ? static_cast<quint32>(info.f_type) : 0;
}

// The file systems of this machine's own disks and memory, where reading a page of a file does not
// fail. An overlay (a container's folder) counts as one: a file opened for writing is copied up to its
// upper layer, which cannot be a network file system. Network, FUSE (remote and cloud folders) and
// unknown file systems are not.
bool localdisk(quint32 filesystem)
{
    constexpr quint32 zfs = 0x2FC12FC1; // not in <linux/magic.h>
    switch (filesystem) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case zfs:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// A grid reads its whole view. On a local disk the whole file is read through a memory map, as large
// as SQLite allows, rather than a read call a page into the cache: a view walked through an index
// touches pages all over the file. The mapped pages are the file's own, which the system takes back
// when memory runs short. Elsewhere there is no map: a read that fails inside one ends the program
// (SIGBUS, as a read past the end of a file cut short does anywhere), where a read call gives an error
// a window can show. The 16 MB page cache (SQLite's default is 2 MB) keeps what the writes and the
// reads of a session share.
void tunereads(const QSqlDatabase &db, bool mapped)
{
    if (sqlite3 *connection = connectionof(db))
        sqlite3_exec(connection,
                     mapped ? "PRAGMA cache_size = -16384; PRAGMA mmap_size = 9223372036854775807"
                            : "PRAGMA cache_size = -16384; PRAGMA mmap_size = 0",
                     nullptr, nullptr, nullptr);
}

// Whether Qt's driver binds the value as NULL: an empty variant, a null text or bytes, an invalid time.
bool bindsasnull(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(value.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate *>(value.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(value.constData())->isValid();
    default:
        return false;
    }
}

int bindtext(sqlite3_stmt *statement, int at, const QString &text)
{
    return sqlite3_bind_text16(statement, at, text.utf16(), static_cast<int>(text.size() * sizeof(QChar)),
                               SQLITE_TRANSIENT);
}

// Binds a value as Qt's SQLite driver does, so a view reads the same rows either way.
int bindvalue(sqlite3_stmt *statement, int at, const QVariant &value)
{
    if (bindsasnull(value))
        return sqlite3_bind_null(statement, at);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, at, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, at, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, at, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, at, value.toLongLong());
    case QMetaType::QDateTime:
        return bindtext(statement, at, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindtext(statement, at, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default:
        return bindtext(statement, at, value.toString());
    }
}

struct StatementDeleter {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

QString sqliteerror(sqlite3 *connection)
{
    return QString::fromUtf8(sqlite3_errmsg(connection));
}

template <class T> T readat(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

QString readonly()
{
    return QStringLiteral("the file is read-only, so nothing could be saved in it.");
}

// Why a file that could not be opened for writing cannot be used: read-only when it can be read, else
// the system's reason that it cannot even be read.
QString notwritable(const QString &path)
{
    QFile readable;
    QString why;
    if (openoutsidefile(readable, path, QIODevice::ReadOnly, &why))
        return readonly();
    return QStringLiteral("the file cannot be read: %1").arg(why);
}

QString notadatabase(FileKind kind)
{
    QString reason = notafile(kind, QStringLiteral("database file"));
    reason[0] = reason[0].toLower(); // it follows "Cannot open <path>: "
    return reason;
}

// The descriptor through which SQLite reads and writes a connection's main database file; -1 when it
// cannot be told. The unix file object of SQLite begins with its methods, its VFS, its lock record and
// the descriptor (os_unix.c, the same since 2010); the VFS found there is checked against SQLite's word.
int enginedescriptor(sqlite3 *connection)
{
    sqlite3_file *file = nullptr;
    sqlite3_vfs *vfs = nullptr;
    if (!connection || sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods || sqlite3_file_control(connection, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK
        || !vfs || std::strncmp(vfs->zName, "unix", 4) != 0)
        return -1;
    struct UnixFileStart {
        const sqlite3_io_methods *methods;
        sqlite3_vfs *vfs;
        void *inode;
        int descriptor;
    } start;
    std::memcpy(&start, file, sizeof start);
    return start.vfs == vfs ? start.descriptor : -1;
}

// Why the file SQLite holds open is not the very file checked before (by device and inode, the
// engine's own descriptor against the checked one, with no look at the path between them that a swap
// could slip past); empty when it is.
QString notsamefile(sqlite3 *connection, const QFile &checked)
{
    const int engine = enginedescriptor(connection);
    struct stat held = {};
    struct stat opened = {};
    if (engine < 0 || ::fstat(engine, &opened) != 0 || ::fstat(checked.handle(), &held) != 0)
        return QStringLiteral("the file the database engine opened could not be checked.");
    if (!S_ISREG(opened.st_mode))
        return notadatabase(FileKind::other);
    if (!samefile(opened, held))
        return QStringLiteral("the file was replaced while it was being opened.");
    return QString();
}

} // namespace

QString quotedname(const QString &name)
{
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString sqlitereason(const QSqlError &error)
{
    const QString own = error.databaseText().trimmed();
    return own.isEmpty() ? error.text() : own;
}

bool heldbyanother(const QString &reason)
{
    // SQLite gives these two results always in these words, a table's name at most added.
    for (const int held : {SQLITE_BUSY, SQLITE_LOCKED}) {
        if (reason.startsWith(QLatin1String(sqlite3_errstr(held))))
            return true;
    }
    return false;
}

namespace {
// A failed read and a failed change are told in the same words but for the step. Only a file held
// points to another program: a full disk or a failing one must not send the agent looking for one.
QString failedstep(const Database &db, const QString &step, const QString &reason)
{
    const QString file = QFileInfo(db.path()).fileName();
    if (heldbyanother(reason))
        return QStringLiteral("KELDO could not %1 in %2 (another program may be using it): %3").arg(step, file, reason);
    return QStringLiteral("KELDO could not %1 in %2: %3").arg(step, file, reason);
}
} // namespace

QString readfailure(const Database &db, const QString &what, const QString &reason)
{
    return failedstep(db, QStringLiteral("read ") + what, reason);
}

QString partialreadfailure(const Database &db, const QString &what, const QString &reason, int shown)
{
    const QString incomplete = shown == 1
                                   ? QStringLiteral("The list is incomplete: it shows only the first one.")
                                   : QStringLiteral("The list is incomplete: it shows only the first %1.").arg(shown);
    return readfailure(db, what, reason) + u'\n' + incomplete;
}

QString writefailure(const Database &db, const QString &change, const QString &reason)
{
    return failedstep(db, change, reason);
}

void setfilesystemhook(std::function<quint32(const QString &path)> hook)
{
    filesystemhook() = std::move(hook);
}

bool checkdatafolder(const QString &folder, QString *error)
{
    const auto unopenable = [&](int why) {
        return fail(error, QStringLiteral("Cannot open %1: the data folder cannot be opened: %2")
                               .arg(QDir::toNativeSeparators(folder), errnotext(why)));
    };
    // A link into a folder that cannot be entered is there: only what is not there is missing.
    int why = 0;
    const FileKind kind = filekind(folder, &why);
    if (kind == FileKind::unreadable)
        return unopenable(why);
    if (kind != FileKind::folder)
        return true; // the databases inside report it missing
    const QFileInfo info(folder);
    // A folder that cannot be entered is not read-only: nothing in it can be opened at all.
    const int entered = ::open(QFile::encodeName(folder + QStringLiteral("/.")).constData(), O_PATH | O_CLOEXEC);
    if (entered < 0)
        return unopenable(errno);
    ::close(entered);
    // SQLite writes its journal beside each database, so the folder itself must take new files.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("keldo-XXXXXX")));
    if (markedwritable(info) && probe.open())
        return true;
    if (error)
        *error = QStringLiteral("Cannot open %1: the data folder is read-only, so nothing could be saved in it.")
                     .arg(QDir::toNativeSeparators(folder));
    return false;
}

bool Database::open(const QString &path, const QString &table, QString *error)
{
    close();
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    // Opened for writing on a descriptor checked to be a file's, and held until the engine has opened
    // the path in turn and that is found to be the same file. A read-only file is found now rather
    // than at the first save, which would fail with the driver's words only.
    QFile checked;
    FileKind found = FileKind::regular;
    if (!openoutsidefile(checked, path, QIODevice::ReadWrite, nullptr, &found))
        return fail(found == FileKind::regular ? notwritable(path) : notadatabase(found));
    if (!markedwritable(checked))
        return fail(readonly());

    const QString name = nextconnectionname();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // mode=rw: SQLite never creates the file in place of a missing one.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=rw"));
        swappoint(path);
        const bool engineopen = db.open();
        swappoint(path);
        QString reason;
        if (engineopen) {
            reason = notsamefile(connectionof(db), checked);
        } else {
            // Something put in the file's place is named as it is now.
            const FileKind kind = filekind(path);
            const bool namable = kind != FileKind::regular && kind != FileKind::unreadable;
            reason = namable ? notadatabase(kind) : sqlitereason(db.lastError());
        }
        const bool mapped = reason.isEmpty() && localdisk(filesystemof(checked, path));
        // Let go before any statement runs: closing a descriptor of a file drops the locks the engine
        // holds on it.
        checked.close();
        if (reason.isEmpty()) {
            installfunctions(db);
            tunereads(db, mapped);
            QSqlQuery probe(db);
            if (!prepareandrun(probe, QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(quotedname(table)), {}, &reason))
                reason = reason.isEmpty() ? QStringLiteral("the table is missing.") : reason;
            else
                reason.clear();
            probe.finish();
            if (reason.isEmpty())
                upgradeschema(db, QFileInfo(path).fileName(), &reason);
        }
        if (!reason.isEmpty()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return fail(reason);
        }
    }
    connection_ = name;
    table_ = table;
    path_ = path;
    return true;
}

void Database::close()
{
    if (connection_.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(connection_, false);
}

QString Database::quotedtable() const
{
    return quotedname(table_);
}

bool execute(const Database &db, const QString &sql, const QVariantList &params, QString *error)
{
    QSqlQuery query(db.handle());
    return prepareandrun(query, sql, params, error);
}

QVariant scalar(const Database &db, const QString &sql, const QVariantList &params, QString *error)
{
    QSqlQuery query(db.handle());
    if (!prepareandrun(query, sql, params, error))
        return {};
    if (!query.next()) {
        // A step that failed is no empty result.
        if (error && query.lastError().isValid())
            *error = sqlitereason(query.lastError());
        return {};
    }
    return query.value(0);
}

bool insertrecord(const Database &db, const QVariantMap &values, QString *error)
{
    QStringList names;
    QStringList marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << quotedname(it.key());
        marks << QStringLiteral("?");
        params << storable(it.value());
    }
    return execute(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(db.quotedtable(), names.join(u','), marks.join(u',')),
        params, error);
}

RecordInserter::RecordInserter(const Database &db, const QStringList &fields)
    : connection_(connectionof(db.handle())), texts_(fields.size())
{
    if (!connection_) {
        unprepared_ = QStringLiteral("The database is not open.");
        return;
    }
    QStringList names;
    for (const QString &field : fields)
        names << quotedname(field);
    const QStringList marks(fields.size(), QStringLiteral("?"));
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(db.quotedtable(), names.join(u','), marks.join(u','));
    if (sqlite3_prepare16_v3(connection_, sql.utf16(), static_cast<int>(sql.size() * sizeof(QChar)),
                             SQLITE_PREPARE_PERSISTENT, &statement_, nullptr)
        != SQLITE_OK) {
        unprepared_ = sqliteerror(connection_);
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

RecordInserter::~RecordInserter()
{
    sqlite3_finalize(statement_);
}

bool RecordInserter::fail(QString *error) const
{
    if (error)
        *error = statement_ ? sqliteerror(connection_) : unprepared_;
    return false;
}

bool RecordInserter::isready(QString *error) const
{
    return statement_ || fail(error);
}

bool RecordInserter::bind(int field, const QVariant &value, QString *error)
{
    if (!statement_)
        return fail(error);
    // A place beyond the fields is SQLite's to refuse.
    const int bound = value.typeId() == QMetaType::QString && field >= 0 && field < texts_.size()
                          ? bindutf8(field, *static_cast<const QString *>(value.constData()))
                          : bindvalue(statement_, field + 1, value);
    return bound == SQLITE_OK || fail(error);
}

int RecordInserter::bindutf8(int field, const QString &text)
{
    // SQLite would copy a text of UTF-16 and then convert it; written as UTF-8 into the field's own
    // room, which lasts while it is bound, it is neither. Halves of a pair are left to SQLite's own
    // conversion, so that every text is stored as it always was.
    if (text.isEmpty()) // a null text too: an empty text, not "no value", as storable() has it
        return sqlite3_bind_text(statement_, field + 1, "", 0, SQLITE_STATIC);
    QByteArray &bytes = texts_[field];
    bytes.resize(text.size() * 3);
    char *out = bytes.data();
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit >= 0xD800 && unit < 0xE000) {
            return bindtext(statement_, field + 1, text);
        } else {
            *out++ = static_cast<char>(0xE0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    bytes.resize(out - bytes.constData());
    return sqlite3_bind_text(statement_, field + 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

bool RecordInserter::insert(QString *error)
{
    if (!statement_)
        return fail(error);
    const bool stored = sqlite3_step(statement_) == SQLITE_DONE;
    if (!stored)
        fail(error); // the step's message, before the reset
    // The bound values stay for the next record: the reset only readies the statement again.
    sqlite3_reset(statement_);
    return stored;
}

bool updaterecord(const Database &db, const QString &keyfield, const QVariant &key, const QVariantMap &values,
                  QString *error)
{
    if (values.isEmpty())
        return true;
    QStringList assignments;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        assignments << quotedname(it.key()) + QStringLiteral("=?");
        params << storable(it.value());
    }
    params << key;
    return execute(db,
                   QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                       .arg(db.quotedtable(), assignments.join(u','), quotedname(keyfield)),
                   params, error);
}

bool deleterecord(const Database &db, const QString &keyfield, const QVariant &key, QString *error)
{
    return execute(db, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(db.quotedtable(), quotedname(keyfield)), {key},
                   error);
}

std::optional<QSqlRecord> readrecord(const Database &db, const QString &keyfield, const QVariant &key, QString *error)
{
    if (error)
        error->clear();
    QSqlQuery query(db.handle());
    if (!prepareandrun(query, QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(db.quotedtable(), quotedname(keyfield)),
                       {key}, error))
        return std::nullopt;
    if (!query.next()) {
        if (error && query.lastError().isValid())
            *error = sqlitereason(query.lastError());
        return std::nullopt;
    }
    return query.record();
}

namespace {
// Open transactions per connection: an inner one is a savepoint, so it commits with the outer one.
QHash<QString, int> &transactiondepths()
{
    static QHash<QString, int> depths;
    return depths;
}

// Per connection, what waits for the outermost transaction to commit.
QHash<QString, QList<std::function<void()>>> &pendingactions()
{
    static QHash<QString, QList<std::function<void()>>> actions;
    return actions;
}
} // namespace

void Transaction::aftercommit(const Database &db, std::function<void()> action)
{
    const QString connection = db.handle().connectionName();
    if (!transactiondepths().contains(connection)) {
        action();
        return;
    }
    pendingactions()[connection].append(std::move(action));
}

Transaction::Transaction(const Database &db) : db_(db.handle())
{
    actionsbefore_ = pendingactions().value(db_.connectionName()).size();
    int &depth = transactiondepths()[db_.connectionName()];
    if (depth == 0) {
        open_ = db_.transaction();
        if (!open_)
            beginerror_ = sqlitereason(db_.lastError());
    } else {
        savepoint_ = QStringLiteral("nested%1").arg(depth);
        QSqlQuery begin(db_);
        open_ = begin.exec(QStringLiteral("SAVEPOINT ") + savepoint_);
        if (!open_)
            beginerror_ = sqlitereason(begin.lastError());
    }
    if (open_)
        ++depth;
    else if (depth == 0)
        transactiondepths().remove(db_.connectionName());
}

Transaction::~Transaction()
{
    if (!open_)
        return;
    if (savepoint_.isEmpty()) {
        db_.rollback();
        pendingactions().remove(db_.connectionName());
    } else {
        auto pending = pendingactions().find(db_.connectionName());
        if (pending != pendingactions().end())
            pending->resize(std::min(pending->size(), actionsbefore_));
        QSqlQuery(db_).exec(QStringLiteral("ROLLBACK TO ") + savepoint_);
        QSqlQuery(db_).exec(QStringLiteral("RELEASE ") + savepoint_);
    }
    leave();
}

void Transaction::leave()
{
    open_ = false;
    auto it = transactiondepths().find(db_.connectionName());
    if (it != transactiondepths().end() && --*it <= 0)
        transactiondepths().erase(it);
}

bool Transaction::anyopen()
{
    return !transactiondepths().isEmpty();
}

bool Transaction::commit(QString *error)
{
    if (!open_)
        return fail(error, beginerror_);
    QSqlQuery release(db_);
    const bool done = savepoint_.isEmpty() ? db_.commit() : release.exec(QStringLiteral("RELEASE ") + savepoint_);
    if (!done) // the destructor rolls back
        return fail(error, sqlitereason(savepoint_.isEmpty() ? db_.lastError() : release.lastError()));
    leave();
    if (savepoint_.isEmpty()) {
        const QList<std::function<void()>> actions = pendingactions().take(db_.connectionName());
        for (const std::function<void()> &action : actions)
            action();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Stored rows

QVariant StoredRows::value(int row, int column) const
{
    if (row < 0 || row >= count() || column < 0 || column >= columns())
        return {};
    const qsizetype columncount = names_.size();
    const char *start = rows_[row];
    const char *ends = start + columncount;
    const char *bytes = ends + columncount * sizeof(quint32);
    const quint32 begin = column == 0 ? 0 : readat<quint32>(ends + (column - 1) * sizeof(quint32));
    const quint32 end = readat<quint32>(ends + column * sizeof(quint32));
    const char *at = bytes + begin;
    switch (start[column]) {
    case SQLITE_INTEGER:
        return QVariant(readat<qlonglong>(at));
    case SQLITE_FLOAT:
        return QVariant(readat<double>(at));
    case SQLITE_BLOB:
        return QVariant(QByteArray(at, end - begin));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QVariant(QString::fromUtf8(at, end - begin));
    }
}

QSqlRecord StoredRows::record(int row) const
{
    QSqlRecord out;
    for (int column = 0; column < columns(); ++column) {
        const QVariant v = value(row, column);
        QSqlField field(names_.at(column), v.metaType());
        field.setValue(v);
        out.append(field);
    }
    return out;
}

void StoredRows::clear()
{
    names_.clear();
    blocks_.clear();
    blockused_ = blocksize_ = 0;
    rows_.clear();
    rows_.shrink_to_fit();
    complete_ = false;
}

char *StoredRows::reserve(size_t size)
{
    if (blocks_.empty() || blockused_ + size > blocksize_) {
        // Blocks grow with the read, so a short view costs little and a long one few allocations.
        constexpr size_t smallest = 64 * 1024, largest = 8 * 1024 * 1024;
        blocksize_ = std::max(size, std::clamp(blocksize_ * 2, smallest, largest));
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blocksize_));
        blockused_ = 0;
    }
    char *at = blocks_.back().get() + blockused_;
    blockused_ += size;
    return at;
}

void StoredRows::append(sqlite3_stmt *statement)
{
    struct Cell {
        int type;
        const void *bytes;
        size_t size;
        qlonglong integer;
        double real;
    };
    const int columncount = static_cast<int>(names_.size());
    // A few dozen columns at most: the row's cells are looked at once, then written in one piece.
    QVarLengthArray<Cell, 64> cells(columncount);
    size_t total = 0;
    for (int column = 0; column < columncount; ++column) {
        Cell &cell = cells[column];
        cell = {sqlite3_column_type(statement, column), nullptr, 0, 0, 0};
        if (cell.type == SQLITE_INTEGER) {
            cell.integer = sqlite3_column_int64(statement, column);
            cell.bytes = &cell.integer;
            cell.size = sizeof cell.integer;
        } else if (cell.type == SQLITE_FLOAT) {
            cell.real = sqlite3_column_double(statement, column);
            cell.bytes = &cell.real;
            cell.size = sizeof cell.real;
        } else if (cell.type == SQLITE_BLOB) {
            cell.bytes = sqlite3_column_blob(statement, column);
            cell.size = static_cast<size_t>(sqlite3_column_bytes(statement, column));
        } else if (cell.type != SQLITE_NULL) {
            cell.bytes = sqlite3_column_text(statement, column);
            cell.size = static_cast<size_t>(sqlite3_column_bytes(statement, column));
        }
        total += cell.size;
    }
    const size_t header = columncount * (1 + sizeof(quint32));
    char *row = reserve(header + total);
    rows_.push_back(row);
    char *bytes = row + header;
    quint32 end = 0;
    for (int column = 0; column < columncount; ++column) {
        const Cell &cell = cells[column];
        if (cell.size > 0)
            std::memcpy(bytes + end, cell.bytes, cell.size);
        end += static_cast<quint32>(cell.size);
        row[column] = static_cast<char>(cell.type);
        std::memcpy(row + columncount + column * sizeof(quint32), &end, sizeof end);
    }
}

// ---------------------------------------------------------------------------------------------------
// Lists

bool RecordList::open(const Database &db, const View &view, const QString &keyfield, QString *error, StoredRows *rows,
                      const QStringList &columns)
{
    db_ = db;
    view_ = view;
    keyfield_ = keyfield;
    columns_ = columns;
    keys_.clear();
    position_ = -1;
    cached_.reset();
    if (rows)
        return openrows(*rows, error);

    QSqlQuery query(db.handle());
    // Only the keys are kept, so only the keys are read: the driver would otherwise convert every
    // column of every row. SQLite keeps the inner query's order.
    const QString sql = QStringLiteral("SELECT %1 FROM (%2)").arg(quotedname(keyfield), view.sql);
    if (!prepareandrun(query, sql, view.params, error))
        return false;
    while (query.next())
        keys_.append(query.value(0));
    position_ = keys_.isEmpty() ? -1 : 0;
    if (query.lastError().isValid()) {
        if (error)
            *error = sqlitereason(query.lastError());
        return false;
    }
    return true;
}

// The rows straight from SQLite into one buffer: through the driver every value of every row would
// become a QVariant first.
bool RecordList::openrows(StoredRows &rows, QString *error)
{
    rows.clear();
    const auto fail = [error](const QString &reason) { return keldo::fail(error, reason); };
    sqlite3 *connection = connectionof(db_.handle());
    if (!connection)
        return fail(QStringLiteral("The database is not open."));
    QString sql = view_.sql;
    if (!columns_.isEmpty()) {
        QStringList names{quotedname(keyfield_)};
        for (const QString &column : std::as_const(columns_)) {
            if (column != keyfield_)
                names << quotedname(column);
        }
        sql = QStringLiteral("SELECT %1 FROM (%2)").arg(names.join(u','), view_.sql);
    }
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare16_v2(connection, sql.utf16(), static_cast<int>(sql.size() * sizeof(QChar)), &prepared, nullptr)
        != SQLITE_OK)
        return fail(sqliteerror(connection));
    const Statement statement(prepared);
    // As the driver does: a value too many or too few is an error, not a silent NULL.
    if (sqlite3_bind_parameter_count(statement.get()) != view_.params.size())
        return fail(QStringLiteral("Parameter count mismatch"));
    for (int i = 0; i < view_.params.size(); ++i) {
        if (bindvalue(statement.get(), i + 1, view_.params.at(i)) != SQLITE_OK)
            return fail(sqliteerror(connection));
    }
    const int columncount = sqlite3_column_count(statement.get());
    int keycolumn = -1;
    for (int column = 0; column < columncount; ++column) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement.get(), column));
        if (keycolumn < 0 && name.compare(keyfield_, Qt::CaseInsensitive) == 0)
            keycolumn = column;
        rows.names_ << name;
    }
    if (keycolumn < 0)
        return fail(QStringLiteral("The list has no %1 field.").arg(keyfield_));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        rows.append(statement.get());
        keys_.append(rows.value(rows.count() - 1, keycolumn));
    }
    position_ = keys_.isEmpty() ? -1 : 0;
    // A read that stopped part way keeps the rows it read, as the driver's would, and says so.
    rows.complete_ = step == SQLITE_DONE;
    return rows.complete_ || fail(sqliteerror(connection));
}

bool RecordList::requery(QString *error, StoredRows *rows)
{
    const QVariant current = key();
    const int oldposition = position_;
    if (!open(db_, view_, keyfield_, error, rows, columns_))
        return false;
    if (current.isValid() && !findkey(current) && !keys_.isEmpty())
        moveto(std::min(oldposition, count() - 1));
    return true;
}

void RecordList::clear()
{
    *this = RecordList();
}

void RecordList::moveto(int row)
{
    position_ = std::clamp(row, -1, static_cast<int>(keys_.size()));
    cached_.reset();
}

bool RecordList::findkey(const QVariant &key)
{
    for (int row = 0; row < keys_.size(); ++row) {
        if (keys_.at(row) == key) {
            moveto(row);
            return true;
        }
    }
    return false;
}

QVariant RecordList::key() const
{
    return bof() || eof() ? QVariant() : keys_.at(position_);
}

QSqlRecord RecordList::record(QString *error) const
{
    if (error)
        error->clear();
    if (bof() || eof())
        return {};
    if (!cached_) {
        QString reason;
        std::optional<QSqlRecord> read = readrecord(db_, keyfield_, keys_.at(position_), &reason);
        if (!reason.isEmpty()) {
            if (error)
                *error = reason;
            return {};
        }
        cached_ = read.value_or(QSqlRecord());
    }
    return *cached_;
}

QVariant RecordList::value(const QString &field) const
{
    return record().value(field);
}

bool RecordList::update(const QVariantMap &values, QString *error)
{
    if (bof() || eof()) {
        if (error)
            *error = QStringLiteral("There is no current record.");
        return false;
    }
    cached_.reset();
    return updaterecord(db_, keyfield_, keys_.at(position_), values, error);
}

bool RecordList::remove(QString *error)
{
    if (bof() || eof()) {
        if (error)
            *error = QStringLiteral("There is no current record.");
        return false;
    }
    if (!deleterecord(db_, keyfield_, keys_.at(position_), error))
        return false;
    keys_.removeAt(position_);
    moveto(position_);
    return true;
}

bool RecordList::addnew(const QVariantMap &values, QString *error)
{
    if (!insertrecord(db_, values, error))
        return false;
    QVariant newkey = values.value(keyfield_);
    if (!newkey.isValid())
        newkey = scalar(db_, QStringLiteral("SELECT last_insert_rowid()"));
    keys_.append(newkey);
    moveto(count() - 1);
    return true;
}

} // namespace keldo
