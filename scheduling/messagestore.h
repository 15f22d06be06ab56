#pragma once

#include "core/storage/database.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// The messages database: reminders that pop up when due and letters the daily batch prints. Every
// message, whether typed into the scheduler or written by a record window on its own, is stored here.
namespace keldo {

enum MessageType : quint8 {
    listingreminder = 1,
    prospectreminder = 2,
    soldreminder = 3,
    generalreminder = 4,
    listingletter = 5,
    prospectletter = 6,
    soldletter = 7,
};

// Types up to this one pop up when due; the others are letters.
inline constexpr int lastremindertype = generalreminder;

// A message as the scheduler's boxes hold it, before it is stored.
struct MessageEntry {
    int type = 0;
    QString customerid; // read as a number as far as it reads as one
    QString text;
    QDate date;
    QString time; // as typed: "8:30 AM"
    QString letterpath;
};

// A stored message.
struct StoredMessage {
    qint64 messageid = 0;
    int messagetype = 0;
    qint64 customerid = 0;
    QString messagetext;
    QDate messagedate;
    QTime messagetime;
    bool messageflag = false;
    QString letterpath;
};

// The id the next stored message takes: one more than the largest stored or given out before on the
// open messages database, so a window still holding a deleted id never finds a newer message.
qint64 nextmessageid(QString *error = nullptr);
// Counts an id a message window holds as given out, so no later message of the run takes it, even
// after another window deleted the message.
void notemessageid(qint64 messageid);

// Stamps the preferences as saved today, then stores the entry as a new unseen message. When
// replacing is given, that message is deleted together with the store, so a re-scheduled reminder
// is gone only once its successor exists. Empty, with nothing stored, when a value cannot be stored
// (a time that is not a time of day, a date out of range) or the database fails.
std::optional<qint64> storemessage(const MessageEntry &entry, std::optional<qint64> replacing = std::nullopt,
                                   QString *error = nullptr);

// Stores the entry, or shows the scheduler's "Error with Data" box. The silent path of the record
// windows: it never touches a scheduler the agent has open.
bool savemessagequietly(const MessageEntry &entry);

// The message with this id, when it is stored.
std::optional<StoredMessage> readmessage(qint64 messageid);
StoredMessage messagefromrecord(const QSqlRecord &record);
bool deletemessage(qint64 messageid);
bool setmessageflag(qint64 messageid, bool seen);

// Unseen reminders due at this moment: dated before today, or today at or before the time.
View duemessagesview(const QDate &today, const QTime &now);

// Shown to the user when a message cannot be stored.
void reportmessageerror(QWidget *parent = nullptr);

} // namespace keldo
