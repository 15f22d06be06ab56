#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace keldo {

// One database file of the data folder, holding one table. Opened once; never created by the program.
class Database {
public:
    Database() = default;

    // Opens an existing file for reading and writing and checks that it holds the table. A missing,
    // read-only, locked or damaged file, or a folder in its place, gives false and a reason naming it.
    bool open(const QString &path, const QString &table, QString *error);
    void close();

    bool isopen() const { return !connection_.isEmpty(); }
    QSqlDatabase handle() const;
    const QString &table() const { return table_; }
    // The table name quoted for SQL text ("table" is a keyword).
    QString quotedtable() const;
    const QString &path() const { return path_; }

private:
    QString connection_;
    QString table_;
    QString path_;
};

// A column or table name quoted for SQL text.
QString quotedname(const QString &name);

// SQLite's own words for a failed statement ("database is locked"), without the driver's step that
// failed ("Unable to fetch row"), which says nothing to the agent.
QString sqlitereason(const QSqlError &error);

// Whether SQLite's reason for a failed step says that the file is held (busy, or a table locked), so
// that another program may be using it; a full disk or an I/O error is not.
bool heldbyanother(const QString &reason);

// What a window says when a read of a database failed: "KELDO could not read the sales in sold.mdb
// (another program may be using it): database is locked"; the words in brackets only for a file held
// (heldbyanother): "KELDO could not save the listing in listings.mdb: database or disk is full". what
// names the records read ("the sales"). Every window says a failed read this one way, so an empty list
// is never mistaken for no records.
QString readfailure(const Database &db, const QString &what, const QString &reason);
// The same for a read that stopped part way, after shown records: the list is incomplete.
QString partialreadfailure(const Database &db, const QString &what, const QString &reason, int shown);
// What a window says when a change to a database failed, in the same words: "KELDO could not save the
// listing in listings.mdb (another program may be using it): database is locked". change names the
// step ("save the listing"), so a failed write is never told as a failed read, nor the reverse.
QString writefailure(const Database &db, const QString &change, const QString &reason);

// False, with a reason naming it, when the folder that holds the databases cannot be opened (the
// system's reason), or does not take new files (SQLite's journals), so that nothing could be saved.
bool checkdatafolder(const QString &folder, QString *error);

// A query text with the values bound to its "?" placeholders, in order. Re-running a view binds the
// same values again.
struct View {
    QString sql;
    QVariantList params;
    // The same rows in no particular order, as the view builders (core/storage/views.h) write it beside
    // sql; empty for a text written whole. Whatever only counts or sums the rows reads this: SQLite sorts
    // a subquery's rows before the query around it adds them up.
    QString unorderedsql = {};

    bool isempty() const { return sql.isEmpty(); }
    // The view without its order where its builder gave one, else the view as it is.
    View unordered() const { return {unorderedsql.isEmpty() ? sql : unorderedsql, params}; }
    bool operator==(const View &other) const = default;
};

// Runs a statement with bound values. Returns false and the reason on failure.
bool execute(const Database &db, const QString &sql, const QVariantList &params = {}, QString *error = nullptr);
// The first column of the first row, or an invalid QVariant.
QVariant scalar(const Database &db, const QString &sql, const QVariantList &params = {}, QString *error = nullptr);

// Record operations by key, the only way records are changed.
bool insertrecord(const Database &db, const QVariantMap &values, QString *error = nullptr);
bool updaterecord(const Database &db, const QString &keyfield, const QVariant &key, const QVariantMap &values,
                  QString *error = nullptr);
bool deleterecord(const Database &db, const QString &keyfield, const QVariant &key, QString *error = nullptr);
// Empty when there is no such record or the table could not be read; *error, when given, then says
// why the table could not be read and stays empty when the record is merely not there.
std::optional<QSqlRecord> readrecord(const Database &db, const QString &keyfield, const QVariant &key,
                                     QString *error = nullptr);

// Many records of the same fields stored in a row (an import), each as insertrecord stores it: the
// statement is prepared once and a value is bound by its field's place straight into SQLite. A value
// stays bound for the records after until it is bound again, so what they all share is bound once.
class RecordInserter {
public:
    RecordInserter(const Database &db, const QStringList &fields);
    ~RecordInserter();
    RecordInserter(const RecordInserter &) = delete;
    RecordInserter &operator=(const RecordInserter &) = delete;

    // False, with the reason, when the statement could not be prepared.
    bool isready(QString *error = nullptr) const;
    // The value the records stored from now on hold in fields[field].
    bool bind(int field, const QVariant &value, QString *error = nullptr);
    // Stores a record of the values bound.
    bool insert(QString *error = nullptr);

private:
    bool fail(QString *error) const;
    int bindutf8(int field, const QString &text);

    sqlite3 *connection_ = nullptr;
    sqlite3_stmt *statement_ = nullptr;
    QString unprepared_;        // why there is no statement
    QVector<QByteArray> texts_; // per field, the text bound
};

// All-or-nothing changes: rolls back unless committed. Transactions nest: one opened inside another on
// the same database is a savepoint, so its changes commit or roll back with the outer one.
class Transaction {
public:
    explicit Transaction(const Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    // False, with SQLite's reason, when the changes could not be stored: another program reading the
    // file lets each statement through and holds off only the commit.
    bool commit(QString *error = nullptr);
    // False, with SQLite's reason, when the transaction could not begin (changes would not be held back).
    bool isopen(QString *error = nullptr) const
    {
        if (!open_ && error)
            *error = beginerror_;
        return open_;
    }
    // True while any connection holds changes back: work that writes on its own must wait, or a
    // rollback of the long work would take its changes along.
    static bool anyopen();
    // Runs the action once the changes made so far on this database are stored: at once outside a
    // transaction, else when the outermost one commits; dropped when the part it belongs to rolls back.
    // For what others are told of a change, so nobody learns of one that never happened.
    static void aftercommit(const Database &db, std::function<void()> action);

private:
    void leave();

    QSqlDatabase db_;
    QString savepoint_; // empty for the outermost
    bool open_ = false;
    QString beginerror_;          // SQLite's reason when it could not begin
    qsizetype actionsbefore_ = 0; // the after-commit actions queued before this one began
};

// The rows of a read kept as SQLite gave them, in large blocks that never move: a whole book of
// business costs a few allocations and is copied once, and a value becomes a Qt type only when it is
// read (a grid shows a few dozen).
class StoredRows {
public:
    const QStringList &names() const { return names_; }
    int count() const { return static_cast<int>(rows_.size()); }
    int columns() const { return static_cast<int>(names_.size()); }
    // A value as Qt's SQLite driver gives it: integers as qlonglong, reals as double, text as QString,
    // blobs as QByteArray, no value as a null QString variant; invalid outside the rows.
    QVariant value(int row, int column) const;
    // A row as a record of its column names and values.
    QSqlRecord record(int row) const;
    // Whether the read went on to the statement's end; false when it stopped part way (or never ran).
    bool complete() const { return complete_; }
    void clear();

private:
    friend class RecordList;
    void append(sqlite3_stmt *statement);
    // Room for a row of size bytes at the end of the last block, a new block when it is full.
    char *reserve(size_t size);

    QStringList names_;
    // Per row: a type byte per column, the end of each column's bytes, then the bytes.
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t blockused_ = 0, blocksize_ = 0;
    std::vector<const char *> rows_;
    bool complete_ = false;
};

// The current list of a record window: the view it was opened on, the keys of its rows in the view's
// order, and a cursor. The record under the cursor is read on demand, so a list of a whole book of
// business stays small. The view's query must return the key field.
class RecordList {
public:
    RecordList() = default;

    // Runs the view and positions on the first row. rows, when given, receives every row's values in
    // the same pass, so a grid can fill from it; with columns named, only those (and the key), which
    // spares reading the columns nobody uses. False, with the reason, unless the read reached the
    // view's end: a read that stopped part way keeps the keys (and rows) read before it stopped.
    bool open(const Database &db, const View &view, const QString &keyfield = QStringLiteral("id"),
              QString *error = nullptr, StoredRows *rows = nullptr, const QStringList &columns = {});
    // Runs the same view again, keeping the cursor on the same key when it is still there; false as
    // open says.
    bool requery(QString *error = nullptr, StoredRows *rows = nullptr);
    void clear();

    bool isopen() const { return db_.isopen(); }
    const View &view() const { return view_; }
    const Database &database() const { return db_; }
    const QString &keyfield() const { return keyfield_; }

    int count() const { return static_cast<int>(keys_.size()); }
    bool bof() const { return keys_.isEmpty() || position_ < 0; }
    bool eof() const { return keys_.isEmpty() || position_ >= keys_.size(); }
    int position() const { return position_; }

    void movefirst() { moveto(0); }
    void movelast() { moveto(count() - 1); }
    void movenext() { moveto(position_ + 1); }
    void moveprevious() { moveto(position_ - 1); }
    // Moves to row index (clamped to one step outside either end, as BOF and EOF).
    void moveto(int row);
    // Moves to the row with this key; false when the view does not hold it.
    bool findkey(const QVariant &key);

    QVariant key() const;
    QVariant keyat(int row) const { return keys_.value(row); }
    const QVector<QVariant> &keys() const { return keys_; }
    // The current record, read fresh from the database; empty at BOF or EOF, when it was deleted, or
    // when it could not be read. Only the last leaves a reason in *error (emptied otherwise), and it is
    // not kept: the next call reads again.
    QSqlRecord record(QString *error = nullptr) const;
    QVariant value(const QString &field) const;
    // Forgets the cached record, so the next read sees changes made through the key.
    void refresh() const { cached_.reset(); }

    // The current record's changes written by its key.
    bool update(const QVariantMap &values, QString *error = nullptr);
    // Deletes the current record and drops it from the list; the cursor stays at the same index.
    bool remove(QString *error = nullptr);
    // Adds a record to the table and to the end of the list, and moves to it.
    bool addnew(const QVariantMap &values, QString *error = nullptr);

private:
    bool openrows(StoredRows &rows, QString *error);

    Database db_;
    View view_;
    QString keyfield_ = QStringLiteral("id");
    QStringList columns_; // what stored rows hold; empty for every column
    QVector<QVariant> keys_;
    int position_ = -1;
    mutable std::optional<QSqlRecord> cached_;
};

} // namespace keldo
