/*
 * Builds reminder texts from a customer window's boxes and stores them as messages. Every reminder
 * goes through storereminder: outside a ReminderRun it is saved with savemessagequietly; inside
 * one it is checked, then stored, and a store failure stops the run so that the same record's
 * later reminders are skipped. Runs nest through a file-local pointer, with each run restoring the
 * one outside it when destroyed, so they must end innermost first, as scoped locals do.
 * schedulebirthdays decides from the preference whether birthday reminders are written and passes
 * each of the two people to the per-person loop.
 */
#include "scheduling/customerreminders.h"

#include "core/recordwindow/fieldrules.h"
#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagestore.h"

#include <QWidget>

#include <algorithm>

namespace keldo {

// Every item ends with CR LF, the last one included: {"a", "b"} gives "a\r\nb\r\n", and an empty
// list gives an empty text.
QString reminderlines(const QStringList &items)
{
    QString text;
    for (const QString &item : items)
        text += item + QStringLiteral("\r\n");
    return text;
}

void storereminder(MessageType type, const CustomerBoxes &boxes, const QDate &date, const QString &time,
                   const QString &text)
{
    MessageEntry entry;
    entry.type = type;
    // Only the id is trimmed; the text, date and time are stored as given.
    entry.customerid = trimblanks(boxes.id);
    entry.text = text;
    entry.date = date;
    entry.time = time;
    ReminderRun *run = ReminderRun::current();
    if (!run) {
        savemessagequietly(entry);
        return;
    }
    // A stopped run drops the reminder without a word, because its failure was already reported
    // once.
    if (run->stopped())
        return;
    // An entry with bad values of its own is reported alone and does not stop the run, so the
    // reminders after it are still tried.
    if (const QString problem = messageentryproblem(entry); !problem.isEmpty()) {
        reportmessageerror(problem);
        return;
    }
    QString error;
    if (!storemessage(entry, std::nullopt, &error)) {
        // The run is stopped before the error is reported, so later calls for the same record
        // return at the stopped check, and schedulebirthdays asks nothing.
        run->stop();
        reportmessageerror(error
                           + QStringLiteral("\nThis reminder and the ones after it for this record were not "
                                            "stored."));
    }
}

namespace {
// Points to the innermost live run, or is null when no run exists.
ReminderRun *currentrun = nullptr;
}

// The run that was current is remembered and replaced by this one; the destructor puts it back.
ReminderRun::ReminderRun() : outer_(currentrun)
{
    currentrun = this;
}

ReminderRun::~ReminderRun()
{
    currentrun = outer_;
}

ReminderRun *ReminderRun::current()
{
    return currentrun;
}

QStringList contactlines(const CustomerBoxes &b)
{
    // The result has five lines: the address, then "city, state zip", then the home, cell and work
    // phones, each trimmed. An empty city still leaves the ", ".
    return {trimblanks(b.address),
            trimblanks(b.city) + QStringLiteral(", ") + trimblanks(b.state) + u' ' + trimblanks(b.zip),
            QStringLiteral("Home: ") + trimblanks(b.homephone), QStringLiteral("Cell: ") + trimblanks(b.cellphone),
            QStringLiteral("Work: ") + trimblanks(b.workphone)};
}

QString reminderboxtext(const QWidget &window, const QString &name)
{
    return tocrlf(formboxtext(&window, name));
}

QString customersummary(const QWidget &w, const QString &prefix, const QString &heading)
{
    auto t = [&w](const QString &name) { return trimblanks(reminderboxtext(w, name)); };
    // a puts the prefix in front of the box name, so a prefix of "x" reads the address from the
    // box "xaddress"; the names and phones are always read without the prefix.
    auto a = [&](const char *name) { return t(prefix + QLatin1String(name)); };
    QStringList lines{t(QStringLiteral("first")) + u' ' + t(QStringLiteral("last")),
                      t(QStringLiteral("co_first")) + u' ' + t(QStringLiteral("co_last"))};
    if (!heading.isEmpty())
        lines << heading;
    // The empty QString becomes the blank line between the address and the phones.
    lines << a("address") << a("city") + QStringLiteral(", ") + a("state") + u' ' + a("zip") << QString()
          << QStringLiteral("Home Phone: ") + t(QStringLiteral("homephone"))
          << QStringLiteral("Cell Phone: ") + t(QStringLiteral("cellphone"))
          << QStringLiteral("Work Phone: ") + t(QStringLiteral("workphone"));
    return reminderlines(lines);
}

void schedulecustomerreminder(int kind, const QWidget &window, const QString &summary)
{
    schedulereminder(remindertype(kind), reminderboxtext(window, QStringLiteral("id")), summary);
}

void schedulecustomerletter(int kind, const QWidget &window)
{
    scheduleletter(lettertype(kind), reminderboxtext(window, QStringLiteral("id")));
}

namespace {

void schedulepersonbirthdays(MessageType type, const CustomerBoxes &boxes, const QString &first, const QString &last,
                             const QString &birthdaytext, double years)
{
    // A birthday that does not parse writes nothing. So does a year count that is not positive,
    // and because the test is !(years > 0), a NaN count writes nothing too.
    const std::optional<QDate> birthday = parsedate(trimblanks(birthdaytext));
    if (!birthday || !(years > 0))
        return;
    const QString text =
        reminderlines(QStringList{QStringLiteral("HAPPY BIRTHDAY!"), trimblanks(first) + u' ' + trimblanks(last),
                                  QStringLiteral("Birthday: ") + trimblanks(birthdaytext)}
                      + contactlines(boxes));
    const QDate today = clock::today();
    // i runs from 0 through years inclusive, and the loop stops once a year would pass 9999. A
    // count of 2 covers this year and the next two; a count of 2.5 covers the same three years.
    for (int i = 0; i <= years && today.year() + i <= 9999; ++i) {
        const int year = today.year() + i;
        QDate day(year, birthday->month(), birthday->day());
        if (!day.isValid()) // 29 February in a common year
            day = QDate(year, 2, 28);
        // A birthday already past this year is skipped, so a count of 2 can store only two
        // reminders.
        if (day >= today)
            storereminder(type, boxes, day, QStringLiteral("8:30 AM"), text);
    }
}

} // namespace

CustomerBoxes customerboxes(const QWidget &w)
{
    // The box texts are taken untrimmed, with CR LF line ends; the functions that read them trim
    // the parts they use.
    auto t = [&w](const char *name) { return reminderboxtext(w, QLatin1String(name)); };
    return CustomerBoxes{t("id"),        t("first"),     t("last"),     t("co_first"),   t("co_last"),
                         t("address"),   t("city"),      t("state"),    t("zip"),        t("homephone"),
                         t("cellphone"), t("workphone"), t("birthday"), t("co_birthday")};
}

void schedulebirthdays(MessageType type, const CustomerBoxes &boxes)
{
    // A run that has already stopped neither asks the question nor writes anything.
    if (const ReminderRun *run = ReminderRun::current(); run && run->stopped())
        return;
    const Preferences &p = state().prefs;
    bool schedule = false;
    // A preference of 2 always schedules and 1 asks the agent; any other value schedules nothing.
    if (p.p_bdayschedule == 2)
        schedule = true;
    else if (p.p_bdayschedule == 1)
        schedule = confirmbox(QStringLiteral("Automatically Schedule Birthday Reminders?"));
    if (!schedule)
        return;
    // A count past a lifetime is a slip of the keyboard; taken as typed it would write thousands of
    // reminders, one save each, while the agent waits.
    const double years = std::min(readnumber(p.p_bday), double(maxbirthdayyears));
    schedulepersonbirthdays(type, boxes, boxes.first, boxes.last, boxes.birthday, years);
    // A co-person whose birthday box is empty or does not parse gets no reminders, while the main
    // person's reminders are already stored.
    schedulepersonbirthdays(type, boxes, boxes.co_first, boxes.co_last, boxes.co_birthday, years);
}

} // namespace keldo
