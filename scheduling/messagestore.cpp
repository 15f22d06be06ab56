/*
 * Keeps the scheduled messages and letters in the SQLite messages database: it hands out ids,
 * saves new entries, reads due reminders, today's reminders and due letters, sets the seen flag,
 * and marks letters taken for printing. Every call goes through state().message_db and the shared
 * record helpers. Changes to several rows run inside one Transaction and return before its commit
 * on the first failure. A new id is one above the larger of the stored maximum and the highest id
 * handed out on the current connection. Reads return std::nullopt, with the reason in *error, when
 * they fail.
 */
#include "scheduling/messagestore.h"

#include "core/storage/failure.h"
#include "core/storage/preferences.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace keldo {

namespace {

// The primary-key column, passed to the record helpers that read, update and delete a single row.
const QString keyfield = QStringLiteral("messageid");

// The largest id handed out on one open messages database. Keyed by its connection, so reopening
// the database (a new run) starts from what is stored.
struct GivenOut {
    QString connection;
    qint64 highest = 0;
};

// Reset whenever the connection name changes, so a value from an earlier database is never carried
// over.
GivenOut &givenout()
{
    static GivenOut given;
    const QString connection = state().message_db.handle().connectionName();
    if (given.connection != connection)
        given = GivenOut{connection, 0};
    return given;
}

} // namespace

// For example, a stored maximum of 41 and a highest given-out id of 43 give 44; an empty table
// reads as NULL, which becomes 0 and gives 1.
qint64 nextmessageid(QString *error)
{
    const Database &db = state().message_db;
    QString reason;
    const QVariant stored =
        scalar(db, QStringLiteral("SELECT MAX(messageid) FROM %1").arg(db.quotedtable()), {}, &reason);
    // Failure is told by a non-empty reason rather than by the value, since a NULL maximum from an
    // empty table is a valid answer.
    if (!reason.isEmpty()) {
        fail(error, reason);
        return 0;
    }
    // Any id that succeeds is at least 1, so callers such as storemessage treat 0 as the failure
    // value.
    return std::max(stored.toLongLong(), givenout().highest) + 1;
}

void notemessageid(qint64 messageid)
{
    GivenOut &given = givenout();
    given.highest = std::max(given.highest, messageid);
}

QString messageentryproblem(const MessageEntry &entry)
{
    if (!parsetime(entry.time))
        return QStringLiteral("\"%1\" is not a time of day.").arg(trimblanks(entry.time));
    // An invalid date, or one before year 100 or after year 9999, is rejected.
    if (!entry.date.isValid() || entry.date.year() < 100 || entry.date.year() > 9999)
        return QStringLiteral("The message date is out of range.");
    return QString();
}

std::optional<qint64> storemessage(const MessageEntry &entry, std::optional<qint64> replacing, QString *error)
{
    QString reason;
    // The preferences are written first; if that fails, no message is written.
    if (!savepreferences(&reason)) {
        fail(error, reason);
        return std::nullopt;
    }
    if (const QString problem = messageentryproblem(entry); !problem.isEmpty()) {
        fail(error, problem);
        return std::nullopt;
    }
    // messageentryproblem has already checked that the time parses, so dereferencing it below
    // holds.
    const std::optional<QTime> time = parsetime(entry.time);
    const Database &db = state().message_db;
    const QString change = QStringLiteral("save the message");
    // The commit comes only at the end; every early return leaves the transaction uncommitted.
    Transaction transaction(db);
    const qint64 id = nextmessageid(&reason);
    if (id == 0) {
        fail(error, readfailure(db, QStringLiteral("the messages"), reason));
        return std::nullopt;
    }
    // messageflag starts at 0, so a new reminder is unseen and due checks pick it up.
    const QVariantMap row{
        {keyfield, id},
        {QStringLiteral("messagetype"), int(entry.type)},
        {QStringLiteral("customerid"), readwholenumber(entry.customerid)},
        {QStringLiteral("messagetext"), trimblanks(entry.text)},
        {QStringLiteral("messagedate"), isodate(entry.date)},
        {QStringLiteral("messagetime"), sorttime(*time)},
        {QStringLiteral("messageflag"), 0},
        {QStringLiteral("letterpath"), trimblanks(entry.letterpath)},
    };
    // The new message and the one it replaces go together or not at all.
    if (!insertrecord(db, row, &reason) || (replacing && !deleterecord(db, keyfield, *replacing, &reason))) {
        fail(error, writefailure(db, change, reason));
        return std::nullopt;
    }
    if (!transaction.commit(&reason)) {
        fail(error, writefailure(db, change, reason));
        return std::nullopt;
    }
    // Raised only after the commit, so an id from a failed save can be handed out again.
    givenout().highest = std::max(givenout().highest, id);
    return id;
}

void reportmessageerror(const QString &why, QWidget *parent)
{
    dialogs().message(parent, QStringLiteral("Error Message"), QStringLiteral("Error with Data\n") + why);
}

bool savemessagequietly(const MessageEntry &entry)
{
    QString error;
    if (storemessage(entry, std::nullopt, &error))
        return true;
    reportmessageerror(error);
    return false;
}

StoredMessage messagefromrecord(const QSqlRecord &record)
{
    StoredMessage m;
    m.messageid = record.value(keyfield).toLongLong();
    m.messagetype = MessageType(quint8(record.value(QStringLiteral("messagetype")).toInt()));
    m.customerid = record.value(QStringLiteral("customerid")).toLongLong();
    m.messagetext = record.value(QStringLiteral("messagetext")).toString();
    m.messagedate = fromisodate(record.value(QStringLiteral("messagedate")).toString());
    m.messagetime = fromsorttime(record.value(QStringLiteral("messagetime")).toString());
    m.messageflag = record.value(QStringLiteral("messageflag")).toInt() != 0;
    m.letterpath = record.value(QStringLiteral("letterpath")).toString();
    // Clamped to 0..2 so that any stored jobstate maps into the Job range; NULL reads as 0.
    m.job = StoredMessage::Job(quint8(std::clamp(record.value(QStringLiteral("jobstate")).toInt(), 0, 2)));
    m.jobtoken = record.value(QStringLiteral("jobtoken")).toLongLong();
    return m;
}

std::optional<StoredMessage> readmessage(qint64 messageid, QString *error)
{
    const std::optional<QSqlRecord> record = readrecord(state().message_db, keyfield, messageid, error);
    // A failed read and an id with no row both give nullopt.
    if (!record || record->isEmpty())
        return std::nullopt;
    return messagefromrecord(*record);
}

bool deletemessage(qint64 messageid, QString *error)
{
    return deleterecord(state().message_db, keyfield, messageid, error);
}

bool deleteseenmessage(qint64 messageid, QString *error)
{
    const Database &db = state().message_db;
    // The flag test makes this a no-op for a reminder that was put back unseen in the meantime.
    return execute(db, QStringLiteral("DELETE FROM %1 WHERE messageid = ? AND messageflag <> 0").arg(db.quotedtable()),
                   {messageid}, error);
}

bool setmessageflag(qint64 messageid, bool seen, QString *error)
{
    return updaterecord(state().message_db, keyfield, messageid, {{QStringLiteral("messageflag"), seen ? 1 : 0}},
                        error);
}

bool ReminderPutBack::putback(qint64 messageid, QString *reason)
{
    // After one success, later calls return true without writing; a failed write leaves putback_
    // false, so the next call tries again.
    if (putback_)
        return true;
    putback_ = setmessageflag(messageid, false, reason);
    return putback_;
}

void ReminderPutBack::takeback(qint64 messageid)
{
    // If marking it seen again fails, putback_ stays set, so a later takeback tries again.
    if (putback_ && setmessageflag(messageid, true))
        putback_ = false;
}

// Dates are compared as ISO strings. At 8:29:59 an 8:30 reminder for today is not yet due, but any
// unseen reminder from an earlier day is due whatever its time. The type bound keeps letters out,
// and messageid breaks ties between equal times.
View duemessagesview(const QDate &today, const QTime &now)
{
    // The stored time has minutes only, so a message at 8:30 is due from 8:30:00 on. The date range
    // comes first, so the index of unseen messages is read from its start up to today only.
    return View{QStringLiteral("SELECT * FROM %1 WHERE messageflag = 0 AND messagedate <= ? AND "
                               "(messagedate < ? OR messagetime <= ?) AND messagetype <= ? "
                               "ORDER BY messagedate, messagetime, messageid")
                    .arg(state().message_db.quotedtable()),
                {isodate(today), isodate(today), sorttime(now), int(lastremindertype)}};
}

namespace {

// Every message of the view in one pass, so that none is read again (and found missing) on its own. A
// read that stopped part way fails too: a part would pass for the whole.
std::optional<QVector<StoredMessage>> readmessages(const View &view, QString *error)
{
    RecordList list;
    StoredRows rows;
    if (!list.open(state().message_db, view, keyfield, error, &rows))
        return std::nullopt;
    QVector<StoredMessage> messages;
    messages.reserve(rows.count());
    for (int row = 0; row < rows.count(); ++row)
        messages.append(messagefromrecord(rows.record(row)));
    return messages;
}

} // namespace

std::optional<QVector<StoredMessage>> duemessages(const QDateTime &now, QString *error)
{
    return readmessages(duemessagesview(now.date(), now.time()), error);
}

View todaysmessagesview(const QDate &today)
{
    // Every unseen reminder dated today, including ones whose time has not come yet, in time
    // order.
    return View{QStringLiteral("SELECT * FROM %1 WHERE messageflag = 0 AND messagetype <= ? AND messagedate = ? "
                               "ORDER BY messagedate, messagetime")
                    .arg(state().message_db.quotedtable()),
                {int(lastremindertype), isodate(today)}};
}

std::optional<QVector<StoredMessage>> todaysmessages(const QDate &today, QString *error)
{
    return readmessages(todaysmessagesview(today), error);
}

View duelettersview(const QDate &today)
{
    // Letters dated today or earlier, whether seen or not; the flag is not tested here.
    return View{QStringLiteral("SELECT * FROM %1 WHERE messagetype > ? AND messagedate <= ? "
                               "ORDER BY messagedate, messagetime, messageid")
                    .arg(state().message_db.quotedtable()),
                {int(MessageType::soldreminder), isodate(today)}};
}

std::optional<QVector<StoredMessage>> dueletters(const QDate &today, QString *error)
{
    return readmessages(duelettersview(today), error);
}

bool deletedueletters(const QDate &today, QString *error)
{
    const Database &db = state().message_db;
    Transaction transaction(db);
    if (!execute(db, QStringLiteral("DELETE FROM %1 WHERE messagetype > ? AND messagedate <= ?").arg(db.quotedtable()),
                 {int(MessageType::generalreminder), isodate(today)}, error))
        return false;
    return transaction.commit(error);
}

bool schedulewritable(QString *error)
{
    QSqlQuery query(state().message_db.handle());
    // Kept by the file once set; where it cannot be set now, the rollback journal serves as well.
    query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    query.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    // A write lock taken and given back at once: the same wait for another program as a change.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(error, sqlitereason(query.lastError()));
    query.exec(QStringLiteral("ROLLBACK"));
    return true;
}

// The printed mark applies only where the token still matches, so a letter that another printing
// has taken since, with a new token, is left alone.
JobMark recordletterjobs(std::optional<LetterJob> printed, std::optional<qint64> goingout, LetterJob *marked,
                         QString *error)
{
    const Database &db = state().message_db;
    Transaction transaction(db);
    const auto change = [&](const QString &sql, const QVariantList &params, int *rows) {
        QSqlQuery query(db.handle());
        query.prepare(sql);
        for (const QVariant &value : params)
            query.addBindValue(value);
        if (!query.exec())
            return fail(error, sqlitereason(query.lastError()));
        *rows = query.numRowsAffected();
        return true;
    };
    int rows = 0;
    if (printed
        && !change(
            QStringLiteral("UPDATE %1 SET jobstate = ? WHERE messageid = ? AND jobtoken = ?").arg(db.quotedtable()),
            {int(StoredMessage::Job::printed), printed->messageid, printed->token}, &rows))
        return JobMark::failed;
    LetterJob job;
    if (goingout) {
        // Random, so no later marking, of this letter or of another given its id, repeats it.
        job = {*goingout, qint64(QRandomGenerator::system()->generate64() >> 1) | 1};
        // Taken only from a letter still scheduled: another printing may have marked or deleted it since
        // it was read.
        if (!change(QStringLiteral("UPDATE %1 SET jobstate = ?, jobtoken = ? WHERE messageid = ? AND jobstate = ?")
                        .arg(db.quotedtable()),
                    {int(StoredMessage::Job::goingout), job.token, job.messageid, int(StoredMessage::Job::scheduled)},
                    &rows))
            return JobMark::failed;
        // A letter another printing took leaves no row changed; the printed mark made above is
        // left uncommitted as well.
        if (rows != 1)
            return JobMark::taken;
    }
    if (!transaction.commit(error))
        return JobMark::failed;
    // Written only after a commit; with no goingout, *marked gets a default LetterJob.
    if (marked)
        *marked = job;
    return JobMark::marked;
}

bool unmarkletterjobs(const QList<LetterJob> &jobs, QString *error)
{
    const Database &db = state().message_db;
    Transaction transaction(db);
    for (const LetterJob &job : jobs) {
        // Only rows that still carry this job's token go back to scheduled, with the token reset
        // to 0.
        if (!execute(db,
                     QStringLiteral("UPDATE %1 SET jobstate = ?, jobtoken = 0 WHERE messageid = ? AND jobtoken = ?")
                         .arg(db.quotedtable()),
                     {int(StoredMessage::Job::scheduled), job.messageid, job.token}, error))
            return false;
    }
    return transaction.commit(error);
}

LogWrite checkpointschedule(QString *error)
{
    QSqlQuery query(state().message_db.handle());
    if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !query.next()) {
        fail(error, sqlitereason(query.lastError()));
        return LogWrite::failed;
    }
    // Blocked (first column 1), the checkpoint still writes back what no reader's older view of the file
    // needs: a program writing keeps only the log from being emptied, one reading keeps frames in it too.
    const bool blocked = query.value(0).toInt() != 0;
    const int logged = query.value(1).toInt();
    const int written = query.value(2).toInt();
    // For example, blocked with 120 frames logged and 80 written gives keptbyreader; blocked with
    // all 120 written gives whole.
    return blocked && written < logged ? LogWrite::keptbyreader : LogWrite::whole;
}

bool deletemessages(const QList<qint64> &messageids, QString *error)
{
    const Database &db = state().message_db;
    Transaction transaction(db);
    // Either every listed message is deleted, or the first failure returns before the commit.
    for (const qint64 id : messageids) {
        if (!deleterecord(db, keyfield, id, error))
            return false;
    }
    return transaction.commit(error);
}

} // namespace keldo
