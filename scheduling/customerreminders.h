#pragma once

#include "scheduling/messagestore.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QWidget;

// Reminders that the customer record windows (listings, prospects, sold customers) write by
// themselves from the boxes of the record on screen.
namespace keldo {

// The customer boxes the reminders read, as their texts stand on screen.
struct CustomerBoxes {
    QString id, first, last, co_first, co_last, address, city, state, zip, homephone, cellphone, workphone, birthday,
        co_birthday;
};

// The boxes of a listing, prospect or sold window, by their names.
CustomerBoxes customerboxes(const QWidget &window);

// The text of a window's box of this name with CR LF line ends, as reminders store it.
QString reminderboxtext(const QWidget &window, const QString &name);

// Lines joined as reminder text, each ended by CR LF.
QString reminderlines(const QStringList &items);
// The address and phone lines every new-record reminder ends with.
QStringList contactlines(const CustomerBoxes &boxes);
// Stores one reminder for the record of these boxes without a window (its errors are reported).
void storereminder(MessageType type, const CustomerBoxes &boxes, const QDate &date, const QString &time,
                   const QString &text);

// The reminders a new record writes, from its making to its end: once a file refuses one of them, one
// box says so and the rest are not tried (each would wait for the file and say the same again), nor
// is the birthday question asked. A reminder whose own values cannot be stored is told by itself and
// the others still go.
class ReminderRun {
public:
    ReminderRun();
    ~ReminderRun();
    ReminderRun(const ReminderRun &) = delete;
    ReminderRun &operator=(const ReminderRun &) = delete;

    // The run of the record in hand, or null outside one.
    static ReminderRun *current();
    bool stopped() const { return stopped_; }
    void stop() { stopped_ = true; }

private:
    ReminderRun *outer_;
    bool stopped_ = false;
};

// The summary a Schedule Message Reminder starts with: the two names, the address of the boxes
// <prefix>address, <prefix>city, <prefix>state and <prefix>zip (under heading when there is one),
// a blank line, the three phones.
QString customersummary(const QWidget &window, const QString &prefix = {}, const QString &heading = {});
// "Schedule Message Reminder" and "Schedule Letter" of a customer window of this kind, for the record
// its id box shows.
void schedulecustomerreminder(int kind, const QWidget &window, const QString &summary);
void schedulecustomerletter(int kind, const QWidget &window);

// "HAPPY BIRTHDAY!" at 8:30 AM for the main person and then the co-person, on each birthday from
// today through the preference's number of following years, when the birthday preference says so
// (always, or ask and the agent agrees). type is the reminder type of the calling window's kind.
// The following years of birthday reminders are held to this many, whatever the preference says.
inline constexpr int maxbirthdayyears = 100;
void schedulebirthdays(MessageType type, const CustomerBoxes &boxes);

} // namespace keldo
