/*
 * Turns the prospect window's current box texts into scheduled reminders, and passes the Follow Up
 * menu's requests to the shared customer scheduling code as customerkind::prospect. Boxes are read
 * through reminderboxtext and trimmed, so the reminders reflect the window as it stands. The
 * new-prospect path holds a ReminderRun for its whole length while it schedules the in-market
 * reminder and then the birthdays.
 */
#include "prospects/prospectreminders.h"

#include "core/recordwindow/fieldrules.h"
#include "core/storage/recordstore.h"
#include "core/storage/textrules.h"
#include "scheduling/customerreminders.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagestore.h"

#include <QWidget>

namespace keldo::prospectreminders {

namespace {

// A box's text, trimmed.
auto boxreader(const QWidget &window)
{
    // The lambda captures the window by reference, so it must not outlive the window given to
    // boxreader.
    return [&window](const char *name) { return trimblanks(reminderboxtext(window, QLatin1String(name))); };
}

} // namespace

void scheduleinmarket(const QWidget &w)
{
    const auto t = boxreader(w);
    // When parsedate yields no date, the function returns and nothing is stored.
    const std::optional<QDate> inmarket = parsedate(t("dateinmarket"));
    if (!inmarket)
        return;
    const CustomerBoxes boxes = customerboxes(w);
    // The four header lines are the banner, the date as typed, and the two names. With both
    // co-buyer boxes blank, the joined co-buyer line is a single space before reminderlines
    // receives it.
    const QStringList head{QStringLiteral("PREVIOUS PROSPECT NOW IN MARKET!"),
                           QStringLiteral("Date in Market: ") + t("dateinmarket"), t("first") + u' ' + t("last"),
                           t("co_first") + u' ' + t("co_last")};
    storereminder(MessageType::prospectreminder, boxes, *inmarket, QStringLiteral("8:00 AM"),
                  reminderlines(head + contactlines(boxes)));
}

void schedulenewprospectreminders(const QWidget &w)
{
    // run lives until the function returns, so it spans both scheduling calls.
    ReminderRun run;
    scheduleinmarket(w);
    schedulebirthdays(MessageType::prospectreminder, customerboxes(w));
}

QString summary(const QWidget &w)
{
    return customersummary(w);
}

void schedulemessage(const QWidget &w)
{
    schedulecustomerreminder(customerkind::prospect, w, summary(w));
}

void scheduleletter(const QWidget &w)
{
    schedulecustomerletter(customerkind::prospect, w);
}

} // namespace keldo::prospectreminders
