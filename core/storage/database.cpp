#include "core/storage/database.h"

#include "core/storage/schema.h"

#include "core/storage/patternmatch.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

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
            *error = query.lastError().text();
        return false;
    }
    for (const QVariant &value : params)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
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

// Registers the search boxes' pattern matcher on the connection behind a Qt handle.
void installmatcher(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        installtypedlike(*static_cast<sqlite3 *const *>(handle.constData()));
}

// A file or folder marked read-only for its owner counts as read-only also for a user (root) who
// could write it anyway; otherwise trying is the only sure test.
bool markedwritable(const QFileInfo &info)
{
    return info.permissions().testFlag(QFileDevice::WriteOwner);
}

bool canwrite(const QFileInfo &info)
{
    QFile file(info.filePath());
    return markedwritable(info) && file.open(QIODevice::ReadWrite);
}

} // namespace

QString quotedname(const QString &name)
{
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

bool checkdatafolder(const QString &folder, QString *error)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return true; // the databases inside report it missing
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
    const QFileInfo info(path);
    if (info.isDir())
        return fail(QStringLiteral("it is a folder, not a database file."));
    if (!info.isFile())
        return fail(QStringLiteral("the file does not exist."));
    // Found now rather than at the first save, which would fail with the driver's words only.
    if (!canwrite(info))
        return fail(QStringLiteral("the file is read-only, so nothing could be saved in it."));

    const QString name = nextconnectionname();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // mode=rw: SQLite never creates the file in place of a missing one.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=rw"));
        QString reason;
        if (!db.open()) {
            reason = db.lastError().text();
        } else {
            installmatcher(db);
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
    if (!prepareandrun(query, sql, params, error) || !query.next())
        return {};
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

std::optional<QSqlRecord> readrecord(const Database &db, const QString &keyfield, const QVariant &key)
{
    QSqlQuery query(db.handle());
    if (!prepareandrun(query, QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(db.quotedtable(), quotedname(keyfield)),
                       {key}, nullptr)
        || !query.next())
        return std::nullopt;
    return query.record();
}

namespace {
// Open transactions per connection: an inner one is a savepoint, so it commits with the outer one.
QHash<QString, int> &transactiondepths()
{
    static QHash<QString, int> depths;
    return depths;
}
} // namespace

Transaction::Transaction(const Database &db) : db_(db.handle())
{
    int &depth = transactiondepths()[db_.connectionName()];
    if (depth == 0) {
        open_ = db_.transaction();
    } else {
        savepoint_ = QStringLiteral("nested%1").arg(depth);
        open_ = QSqlQuery(db_).exec(QStringLiteral("SAVEPOINT ") + savepoint_);
    }
    if (open_)
        ++depth;
}

Transaction::~Transaction()
{
    if (!open_)
        return;
    if (savepoint_.isEmpty()) {
        db_.rollback();
    } else {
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

bool Transaction::commit()
{
    if (!open_)
        return false;
    const bool done =
        savepoint_.isEmpty() ? db_.commit() : QSqlQuery(db_).exec(QStringLiteral("RELEASE ") + savepoint_);
    if (!done)
        return false; // the destructor rolls back
    leave();
    return true;
}

bool RecordList::open(const Database &db, const View &view, const QString &keyfield, QString *error,
                      const RowVisitor &visit, const QStringList &columns)
{
    db_ = db;
    view_ = view;
    keyfield_ = keyfield;
    columns_ = columns;
    keys_.clear();
    position_ = -1;
    cached_.reset();

    QSqlQuery query(db.handle());
    // Without a visitor only the keys are kept, so only the keys are read: the driver would
    // otherwise convert every column of every row. SQLite keeps the inner query's order.
    QString sql = QStringLiteral("SELECT %1 FROM (%2)").arg(quotedname(keyfield), view.sql);
    if (visit && columns.isEmpty()) {
        sql = view.sql;
    } else if (visit) {
        QStringList names{quotedname(keyfield)};
        for (const QString &column : columns) {
            if (column != keyfield)
                names << quotedname(column);
        }
        sql = QStringLiteral("SELECT %1 FROM (%2)").arg(names.join(u','), view.sql);
    }
    if (!prepareandrun(query, sql, view.params, error))
        return false;
    const int keycolumn = query.record().indexOf(keyfield);
    if (keycolumn < 0) {
        if (error)
            *error = QStringLiteral("The list has no %1 field.").arg(keyfield);
        return false;
    }
    // One record for every row, its values replaced in place: a record per row would copy every field
    // description with every row.
    QSqlRecord row = query.record();
    const int count = row.count();
    while (query.next()) {
        const QVariant key = query.value(keycolumn);
        keys_.append(key);
        if (!visit)
            continue;
        for (int column = 0; column < count; ++column)
            row.setValue(column, column == keycolumn ? key : query.value(column));
        visit(row);
    }
    position_ = keys_.isEmpty() ? -1 : 0;
    return true;
}

bool RecordList::requery(QString *error, const RowVisitor &visit)
{
    const QVariant current = key();
    const int oldposition = position_;
    if (!open(db_, view_, keyfield_, error, visit, columns_))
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

QSqlRecord RecordList::record() const
{
    if (bof() || eof())
        return {};
    if (!cached_)
        cached_ = readrecord(db_, keyfield_, keys_.at(position_)).value_or(QSqlRecord());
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
