#pragma once

#include "scheduling/customerreminders.h"

#include <QString>

class QWidget;

// Reminders a record window schedules by itself when the record its New command made is closed,
// and the message hand-offs of the listing window.
namespace keldo {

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
