/*
 * Schedules the reminders a newly made listing gets and hands the listing window's reminder and
 * letter commands to the shared customer routines. The expiry step parses the lease's expiry date
 * and stores two listing reminders at 8:00 AM, a warning the preference's number of days before
 * and one on the day itself, each followed by the expiry date, the two names and the contact
 * lines.
 */
#include "listings/newrecordreminders.h"

#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagestore.h"

#include <QWidget>

#include <cmath>

namespace keldo {

void scheduleexpiryreminders(const CustomerBoxes &boxes, const QString &dateexpires)
{
    const std::optional<QDate> expires = parsedate(trimblanks(dateexpires));
    // With no parsable date nothing is stored, not even the warning.
    if (!expires)
        return;
    const QString advance = trimblanks(state().prefs.p_expire);
    const QStringList details = QStringList{QStringLiteral("Date Lease Expires: ") + trimblanks(dateexpires),
                                            trimblanks(boxes.first) + u' ' + trimblanks(boxes.last),
                                            trimblanks(boxes.co_first) + u' ' + trimblanks(boxes.co_last)}
                                + contactlines(boxes);
    // A part day reaches back into the day before, as subtracting it from the date would.
    const double days = std::ceil(readnumber(advance));
    // Counts of 4e6 days or more either way give a null date instead of an offset; with p_expire
    // "30" and an expiry of the 31st, the warning falls on the 1st of that month.
    const QDate warning = std::abs(days) < 4e6 ? expires->addDays(-static_cast<qint64>(days)) : QDate();
    storereminder(MessageType::listingreminder, boxes, warning, QStringLiteral("8:00 AM"),
                  reminderlines(QStringList{QStringLiteral("LISTING EXPIRING IN ") + advance + QStringLiteral(" DAYS!")}
                                + details));
    storereminder(MessageType::listingreminder, boxes, *expires, QStringLiteral("8:00 AM"),
                  reminderlines(QStringList{QStringLiteral("LISTING EXPIRING NOW!")} + details));
}

void schedulenewlistingreminders(const QWidget &listings)
{
    // Held until the function ends, so both the expiry and the birthday steps run while it exists.
    ReminderRun run;
    const CustomerBoxes boxes = customerboxes(listings);
    // Expiry reminders are stored before the birthday ones.
    scheduleexpiryreminders(boxes, reminderboxtext(listings, QStringLiteral("dateexpires")));
    schedulebirthdays(MessageType::listingreminder, boxes);
}

QString listingsummary(const QWidget &w)
{
    return customersummary(w, QStringLiteral("listing"), QStringLiteral("Listing Address:"));
}

void schedulelistingreminder(const QWidget &listings)
{
    schedulecustomerreminder(customerkind::listing, listings, listingsummary(listings));
}

void schedulelistingletter(const QWidget &listings)
{
    schedulecustomerletter(customerkind::listing, listings);
}

} // namespace keldo
