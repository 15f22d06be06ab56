#pragma once

#include "core/storage/database.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// The messages database: reminders that pop up when due and letters the daily batch prints. Every
// message, whether typed into the scheduler or written by a record window on its own, is stored here.
namespace keldo {

// The stored message types. Reminders pop up when due; letters are printed by the daily batch. The
// customer types carry the kind of record (customerkind) their customerid names.
enum class MessageType : quint8 {
    listingreminder = 1,
    prospectreminder = 2,
    soldreminder = 3,
    generalreminder = 4,
    listingletter = 5,
    prospectletter = 6,
    soldletter = 7,
};

// Types up to this one pop up when due (the stored test is "at most", so no type below 1 is lost).
inline constexpr MessageType lastremindertype = MessageType::generalreminder;

constexpr bool isreminder(MessageType type)
{
    return quint8(type) <= quint8(lastremindertype);
}
constexpr bool isletter(MessageType type)
{
    return type > lastremindertype && type <= MessageType::soldletter;
}
// The kind of record a reminder or letter refers to (1 listing, 2 prospect, 3 sold); 0 for a
// general reminder or a type that names none.
constexpr int customerkindof(MessageType type)
{
    const int value = quint8(type);
    if (value >= 1 && value <= 3)
        return value;
    if (value >= 5 && value <= 7)
        return value - 4;
    return 0;
}
// The reminder and the letter type of a customer kind.
constexpr MessageType remindertype(int kind)
{
    return MessageType(quint8(kind));
}
constexpr MessageType lettertype(int kind)
{
    return MessageType(quint8(kind + 4));
}

// A message as the scheduler's boxes hold it, before it is stored.
struct MessageEntry {
    MessageType type = MessageType::generalreminder;
    QString customerid; // read as a number as far as it reads as one
    QString text;
    QDate date;
    QString time; // as typed: "8:30 AM"
    QString letterpath;
};

// A stored message.
struct StoredMessage {
    qint64 messageid = 0;
    MessageType messagetype = MessageType::generalreminder;
    qint64 customerid = 0;
    QString messagetext;
    QDate messagedate;
    QTime messagetime;
    bool messageflag = false;
    QString letterpath;
    // How far the letter batch got with a scheduled letter (jobstate).
    enum class Job : quint8 { scheduled = 0, goingout = 1, printed = 2 };
    Job job = Job::scheduled;
    // Tells this marking of the letter from any other (0 while scheduled): the notes of its contact
    // stamp carry it (jobtoken).
    qint64 jobtoken = 0;
};

// The id the next stored message takes: one more than the largest stored or given out before on the
// open messages database, so a window still holding a deleted id never finds a newer message.
qint64 nextmessageid(QString *error = nullptr);
// Counts an id a message window holds as given out, so no later message of the run takes it, even
// after another window deleted the message.
void notemessageid(qint64 messageid);

// What keeps the entry from being stored whatever the files do (a time that is not a time of day, a
// date out of range), or empty.
QString messageentryproblem(const MessageEntry &entry);

// Stamps the preferences as saved today, then stores the entry as a new unseen message. When
// replacing is given, that message is deleted together with the store, so a re-scheduled reminder
// is gone only once its successor exists. Empty, with nothing stored, when a value cannot be stored
// (a time that is not a time of day, a date out of range) or the database fails: *error then says
// which, a failed read or write with its file and reason.
std::optional<qint64> storemessage(const MessageEntry &entry, std::optional<qint64> replacing = std::nullopt,
                                   QString *error = nullptr);

// Stores the entry, or shows the scheduler's "Error with Data" box. The silent path of the record
// windows: it never touches a scheduler the agent has open.
bool savemessagequietly(const MessageEntry &entry);

// The message with this id, when it is stored; *error says why when the messages could not be read.
std::optional<StoredMessage> readmessage(qint64 messageid, QString *error = nullptr);
StoredMessage messagefromrecord(const QSqlRecord &record);
// Deletes the message; one already gone is no failure.
bool deletemessage(qint64 messageid, QString *error = nullptr);
// Deletes the message only when the due check has marked it seen, in one step with no read before.
bool deleteseenmessage(qint64 messageid, QString *error = nullptr);
bool setmessageflag(qint64 messageid, bool seen, QString *error = nullptr);

// A seen reminder that a window holds, put back on the schedule (unseen) by the end of the run so that
// the next start shows it again, and marked seen again when that end is called off.
class ReminderPutBack {
public:
    // Marks it unseen, once; false, with SQLite's reason, when that could not be written.
    bool putback(qint64 messageid, QString *reason);
    // The end was called off: seen again, so the due check does not show it beside the window that
    // holds it. A mark that fails leaves it unseen: it pops up again, which loses nothing.
    void takeback(qint64 messageid);
    // The window let the reminder go: nothing of it is put back any more.
    void forget() { putback_ = false; }

private:
    bool putback_ = false;
};

// Unseen reminders due at this moment: dated before today, or today at or before the time.
View duemessagesview(const QDate &today, const QTime &now);
// The due reminders, oldest first, read whole in one pass. Empty, with the reason, when they could not
// all be read: a failed read is never "nothing due".
std::optional<QVector<StoredMessage>> duemessages(const QDateTime &now, QString *error = nullptr);
// Today's unseen reminders by time (Show and Print Today's Messages), read as duemessages reads.
View todaysmessagesview(const QDate &today);
std::optional<QVector<StoredMessage>> todaysmessages(const QDate &today, QString *error = nullptr);

// The letter batch's list: every message above the customer reminders (general reminders and
// letters) dated today or earlier, by date and time; empty with the reason when it cannot be read.
View duelettersview(const QDate &today);
std::optional<QVector<StoredMessage>> dueletters(const QDate &today, QString *error = nullptr);
// Deletes every scheduled letter dated today or earlier, in one transaction; reminders stay.
bool deletedueletters(const QDate &today, QString *error = nullptr);

// False, with the reason, when the messages database cannot take a change now (another program
// holds it); nothing is changed either way. Makes the database keep a write-ahead log, so that each
// change of the letter batch costs one sync of the disk.
bool schedulewritable(QString *error = nullptr);
// One marking of a letter as going out.
struct LetterJob {
    qint64 messageid = 0;
    qint64 token = 0;
};
enum class JobMark {
    marked,
    taken,  // the letter is no longer scheduled: another printing marked or deleted it; nothing changed
    failed, // the schedule could not be written; nothing changed
};
// In one durable change: the letter printed (when given) is marked printed, and the letter going out
// (when given) as going out with a new token in *marked, only while it is still scheduled.
JobMark recordletterjobs(std::optional<LetterJob> printed, std::optional<qint64> goingout, LetterJob *marked = nullptr,
                         QString *error = nullptr);
// Letters whose jobs did not go out are scheduled as before, each only while it still carries its
// marking (another printing may have settled it since). In one transaction.
bool unmarkletterjobs(const QList<LetterJob> &jobs, QString *error = nullptr);
// Writes what the write-ahead log holds back into messagedata.mdb and empties the log, so a copy of
// the file alone holds the schedule as it is. Another program writing the file keeps the log from
// being emptied, but not from being written back: the file still holds every change.
enum class LogWrite {
    whole,        // messagedata.mdb holds every change
    keptbyreader, // another program's read kept the latest changes only in the log
    failed,       // the changes may be only in the log; *error says SQLite's reason
};
LogWrite checkpointschedule(QString *error = nullptr);
// Takes these messages off the schedule in one transaction.
bool deletemessages(const QList<qint64> &messageids, QString *error = nullptr);

// Shown to the user when a message cannot be stored: "Error with Data", and why.
void reportmessageerror(const QString &why, QWidget *parent = nullptr);

} // namespace keldo
