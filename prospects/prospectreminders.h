#pragma once

#include <QString>

class QWidget;

// What the prospect window hands to the message scheduler: the reminders of a new prospect, and the
// Follow Up menu's reminder and letter.
namespace keldo::prospectreminders {

// "PREVIOUS PROSPECT NOW IN MARKET!" due at 8:00 AM on the date in market, past or not; nothing when
// the box holds no date.
void scheduleinmarket(const QWidget &prospect);

// Close Prospect on the prospect New made, once it is saved: the in-market reminder, then the
// birthdays as the preferences say.
void schedulenewprospectreminders(const QWidget &prospect);

// The eight-line summary a Schedule Message Reminder starts with.
QString summary(const QWidget &prospect);
// "Schedule Message Reminder" and "Schedule Letter" of the Follow Up menu.
void schedulemessage(const QWidget &prospect);
void scheduleletter(const QWidget &prospect);

} // namespace keldo::prospectreminders
