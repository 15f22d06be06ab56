#pragma once

#include <QString>

class QWidget;

// Reminders a record window schedules by itself when the record its New command made is closed,
// and the message hand-offs of the listing window.
namespace keldo {

// The customer boxes the reminders read, as their texts stand on screen.
struct CustomerBoxes {
    QString id, first, last, co_first, co_last, address, city, state, zip, homephone, cellphone, workphone, birthday,
        co_birthday;
};

// The boxes of a listing, prospect or sold window, by their names.
CustomerBoxes customerboxes(const QWidget &window);

// "HAPPY BIRTHDAY!" at 8:30 AM for the main person and then the co-person, on each birthday from
// today through the preference's number of following years, when the birthday preference says so
// (always, or ask and the agent agrees). type is the reminder type of the calling window's kind.
// The following years of birthday reminders are held to this many, whatever the preference says.
inline constexpr int maxbirthdayyears = 100;
void schedulebirthdays(quint8 type, const CustomerBoxes &boxes);

// The listing's warning the preference's number of days before its expiry and the reminder on the
// expiry day, both at 8:00 AM; nothing when dateexpires is not a date.
void scheduleexpiryreminders(const CustomerBoxes &boxes, const QString &dateexpires);

// The listing window's part in "Close Listing" once the listing its New made is saved: the expiry
// reminders, then the birthdays.
void schedulenewlistingreminders(const QWidget &listings);

// The nine-line summary of the listing on screen that a listing reminder starts with.
QString listingsummary(const QWidget &listings);
// "Schedule Message Reminder" and "Schedule Letter" of the listing window.
void schedulelistingreminder(const QWidget &listings);
void schedulelistingletter(const QWidget &listings);

} // namespace keldo
