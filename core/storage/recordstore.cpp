/*
 * Maps each of the four record kinds to its own entries in shared state: its database, shown list
 * and view, its first-load and new-record flags, and its preferences counter. RecordStore uses
 * these for reads, writes, deletes, id taking, contact stamps, letter-stamp notes and views over
 * that kind's table. Each store method reaches its database through the kind's member pointers
 * into state(), so stores of one kind share one database and one list. New ids come from the
 * preferences counter and are checked against the table; a counter that has fallen behind moves
 * above the table's largest id.
 */
#include "core/storage/recordstore.h"

#include "core/storage/contactstamps.h"
#include "core/storage/failure.h"
#include "core/storage/textrules.h"
#include "core/storage/views.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>

#include <array>
#include <limits>

namespace keldo {

namespace {

// Fills one kind's entry. The order puts the main date, where a kind has one, ahead of last and
// first name. So listings sort by datelisted, then last, then first, while addresses, with an
// empty date, sort by name alone.
RecordKind kind(int number, const char *noun, const char *records, Database SharedState::*database,
                ShownList SharedState::*list, View SharedState::*view, bool SharedState::*firstload,
                bool SharedState::*newrecord, qint32 Preferences::*counter, const char *maindate)
{
    RecordKind k;
    k.kind = number;
    k.noun = QString::fromLatin1(noun);
    k.records = QString::fromLatin1(records);
    k.database = database;
    k.list = list;
    k.view = view;
    k.firstload = firstload;
    k.newrecord = newrecord;
    k.counter = counter;
    k.maindate = QString::fromLatin1(maindate);
    k.order = QStringList{QStringLiteral("last"), QStringLiteral("first")};
    if (!k.maindate.isEmpty())
        k.order.prepend(k.maindate);
    k.notfound = QStringLiteral("That %1 Does Not Exist").arg(k.noun);
    return k;
}

const std::array<RecordKind, 4> &kinds()
{
    using S = SharedState;
    // Built on the first call and kept; the address kind passes a null newrecord pointer.
    static const std::array<RecordKind, 4> table{
        kind(customerkind::address, "Address", "the addresses", &S::address_db, &S::address_rs, &S::address_sql,
             &S::address_firstload, nullptr, &Preferences::address_counter, ""),
        kind(customerkind::listing, "Listing", "the listings", &S::listings_db, &S::listings_rs, &S::listings_sql,
             &S::listings_firstload, &S::listings_newrecord, &Preferences::listing_counter, "datelisted"),
        kind(customerkind::prospect, "Prospect", "the prospects", &S::prospect_db, &S::prospect_rs, &S::prospect_sql,
             &S::prospect_firstload, &S::prospect_newrecord, &Preferences::prospect_counter, "dateacquired"),
        kind(customerkind::sold, "Customer", "the sales", &S::sold_db, &S::sold_rs, &S::sold_sql, &S::sold_firstload,
             &S::sold_newrecord, &Preferences::sold_counter, "datesold"),
    };
    return table;
}

const QString idfield = QStringLiteral("id");

} // namespace

// A linear search over the table; null for a number that no kind uses.
const RecordKind *findrecordkind(int number)
{
    for (const RecordKind &k : kinds()) {
        if (k.kind == number)
            return &k;
    }
    return nullptr;
}

const RecordKind &recordkind(int number)
{
    const RecordKind *k = findrecordkind(number);
    // The assert stops debug builds. Otherwise an unknown number falls back to the table entry at
    // index customerkind::listing, so a reference is always returned.
    Q_ASSERT_X(k, "recordkind", "no such kind of record");
    return k ? *k : kinds()[customerkind::listing];
}

Database &RecordStore::database() const
{
    // A member pointer into the shared state: the kind picks which of the state's databases this
    // store uses.
    return state().*(kind_->database);
}

ShownList &RecordStore::list() const
{
    return state().*(kind_->list);
}

View &RecordStore::view() const
{
    return state().*(kind_->view);
}

const ViewRead &RecordStore::viewread() const
{
    return list().read();
}

std::optional<QSqlRecord> RecordStore::read(qint64 id, QString *error) const
{
    std::optional<QSqlRecord> record = readrecord(database(), idfield, id, error);
    // A lookup that finds no row gives an empty record, turned into empty here without setting
    // error. stampcontact tells this apart from a failed read by whether its reason stayed empty.
    if (record && record->isEmpty())
        return std::nullopt;
    return record;
}

bool RecordStore::exists(qint64 id, QString *error) const
{
    if (error)
        error->clear();
    const Database &db = database();
    // Id 0 counts as missing without a query. error is cleared first, so a false result with error
    // set means the count failed rather than that the record is gone.
    return id != 0
           && scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(db.quotedtable()), {id}, error)
                      .toInt()
                  > 0;
}

bool RecordStore::write(qint64 id, const QVariantMap &values, QString *error) const
{
    if (error)
        error->clear();
    // With nothing to change, success means only that the record is still there.
    if (values.isEmpty())
        return exists(id, error);
    // One statement: the write itself finds whether the record is still there, so no read before it
    // can fail in its place.
    if (id == 0 || !updaterecord(database(), idfield, id, values, error))
        return false;
    // SQLite's changes() counts the rows the last statement touched. So a record removed elsewhere
    // gives false with error still empty.
    return scalar(database(), QStringLiteral("SELECT changes()")).toLongLong() > 0;
}

bool RecordStore::remove(qint64 id, QString *error) const
{
    return deleterecord(database(), idfield, id, error);
}

std::optional<qint32> RecordStore::takeids(qint32 count, QString *error) const
{
    // The counter grows first. For example, count 3 with a new last of 10 gives the range 8 to 10,
    // which is then checked against the table.
    std::optional<qint32> last = takenewids(kind_->counter, count, error);
    if (!last)
        return std::nullopt;
    const Database &db = database();
    QString reason;
    const auto readfailed = [&] {
        fail(error, readfailure(db, kind_->records, reason));
        return std::nullopt;
    };
    const qint64 taken =
        scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id BETWEEN ? AND ?").arg(db.quotedtable()),
               {qint64(*last) - count + 1, *last}, &reason)
            .toLongLong();
    if (!reason.isEmpty())
        return readfailed();
    // For example, if any id in 8 to 10 is taken and the table's top id is 40, the counter is set
    // to 40 and saved. The next take then gives 41 to 43.
    if (taken > 0) {
        // The counter fell behind the table (a copied or restored file): it goes on above the last id.
        const qint64 top =
            scalar(db, QStringLiteral("SELECT MAX(id) FROM %1").arg(db.quotedtable()), {}, &reason).toLongLong();
        if (!reason.isEmpty())
            return readfailed();
        // This check runs before the counter is set: top plus count must stay within qint32, so
        // the cast below cannot overflow.
        if (top > std::numeric_limits<qint32>::max() - qint64(count)) {
            fail(error, QStringLiteral("No more record numbers are available."));
            return std::nullopt;
        }
        state().prefs.*(kind_->counter) = static_cast<qint32>(top);
        last = savepreferences(error) ? takenewids(kind_->counter, count, error) : std::nullopt;
        if (!last)
            return std::nullopt;
    }
    // The result is the first id of the range, not the last.
    return *last - count + 1;
}

bool RecordStore::create(const QVariantMap &values, QString *error) const
{
    return insertrecord(database(), values, error);
}

std::optional<qint32> RecordStore::createwithnewid(QVariantMap values, QString *error) const
{
    // The id is taken before the insert; a failed insert returns empty without giving the id back.
    const std::optional<qint32> id = takeid(error);
    if (!id)
        return std::nullopt;
    values.insert(idfield, *id);
    if (!create(values, error))
        return std::nullopt;
    return id;
}

bool RecordStore::stampcontact(qint64 id, const QDate &day, const QString &text, QString *error,
                               const std::function<bool(QString *error)> &alongside) const
{
    // The read, the history update and alongside share one transaction. Any early return happens
    // before commit.
    Transaction transaction(database());
    QString reason;
    const std::optional<QSqlRecord> record = read(id, &reason);
    if (!record) {
        if (error)
            *error = reason.isEmpty() ? kind_->notfound : reason;
        return false;
    }
    const QString old = trimblanks(record->value(QStringLiteral("contacthistory")).toString());
    // The newest entry goes first: the date, a colon, the trimmed text and CR LF, placed ahead of
    // the old trimmed history.
    const QString entry = datetext(day) + QStringLiteral(": ") + trimblanks(text) + QStringLiteral("\r\n");
    const QVariantMap values{{QStringLiteral("datelastcontact"), isodate(day)},
                             {QStringLiteral("contacthistory"), entry + old}};
    if (!updaterecord(database(), idfield, id, values, error))
        return false;
    if (alongside && !alongside(error))
        return false;
    if (!transaction.commit(error))
        return false;
    // The signal is handed to aftercommit rather than emitted here. It carries the entry with its
    // trailing CR LF chopped off.
    Transaction::aftercommit(database(), [kind = kind_->kind, id, day, line = entry.chopped(2)] {
        Q_EMIT contactstamps().stamped(kind, id, day, line);
    });
    return true;
}

std::optional<QHash<qint64, qint64>> RecordStore::letterstamps(QString *error) const
{
    QSqlQuery query(database().handle());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT messageid, jobtoken FROM letterstamps"))) {
        if (error)
            *error = sqlitereason(query.lastError());
        return std::nullopt;
    }
    QHash<qint64, qint64> notes;
    while (query.next())
        notes.insert(query.value(0).toLongLong(), query.value(1).toLongLong());
    // A failure partway through the scan is caught here, so a partial map is never returned.
    if (query.lastError().isValid()) {
        if (error)
            *error = sqlitereason(query.lastError());
        return std::nullopt;
    }
    return notes;
}

bool RecordStore::noteletterstamp(qint64 messageid, qint64 token, QString *error) const
{
    // INSERT OR REPLACE keeps one token per message id; noting a message again replaces its token.
    return execute(database(),
                   QStringLiteral("INSERT OR REPLACE INTO letterstamps (messageid, jobtoken) VALUES (?, ?)"),
                   {messageid, token}, error);
}

bool RecordStore::forgetletterstamps(const QList<qint64> &messageids, QString *error) const
{
    // Every delete runs in one transaction; the first failure returns before commit.
    Transaction transaction(database());
    for (const qint64 id : messageids) {
        if (!execute(database(), QStringLiteral("DELETE FROM letterstamps WHERE messageid = ?"), {id}, error))
            return false;
    }
    return transaction.commit(error);
}

View RecordStore::atleastview(const QString &field, const QVariant &least, const QStringList &order) const
{
    QStringList names;
    for (const QString &name : order)
        names << quotedname(name);
    // The field and order names are quoted as identifiers; only the least value is bound.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 >= ?").arg(database().quotedtable(), quotedname(field));
    if (!names.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + names.join(QStringLiteral(", "));
    return View{sql, {least}};
}

View RecordStore::onerecordview(qint64 id) const
{
    return selectview(database(), {QStringLiteral("id = ?"), {id}}, kind_->order);
}

View RecordStore::newrecordview(qint64 id) const
{
    // A plain select with no ordering, unlike onerecordview, which goes through selectview with
    // the kind's order.
    return View{QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(database().quotedtable()), {id}};
}

bool RecordStore::openonerecord(qint64 id, QString *error, StoredRows *rows, const QStringList &columns) const
{
    if (error)
        error->clear();
    const View one = onerecordview(id);
    RecordList read;
    // The read is opened into a local list first. The view and list are replaced only after the
    // open succeeds, so a failed open leaves the shown view as it was.
    if (!read.open(database(), one, idfield, error, rows, columns))
        return false;
    view() = one;
    list().setread(std::move(read), ViewRead::whole());
    // True only when the record was found; a missing id still replaces the view, leaving an empty
    // list.
    return list().count() > 0;
}

} // namespace keldo
