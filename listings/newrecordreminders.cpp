#include "listings/newrecordreminders.h"

#include "core/recordwindow/fieldrules.h"
#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagestore.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace keldo {

namespace {

const QString crlf = QStringLiteral("\r\n");

QString lines(const QStringList &items)
{
    QString text;
    for (const QString &item : items)
        text += item + crlf;
    return text;
}

void store(quint8 type, const CustomerBoxes &boxes, const QDate &date, const QString &time, const QString &text)
{
    MessageEntry entry;
    entry.type = type;
    entry.customerid = trimblanks(boxes.id);
    entry.text = text;
    entry.date = date;
    entry.time = time;
    savemessagequietly(entry);
}

// The address and phone lines every new-record reminder ends with.
QStringList contactlines(const CustomerBoxes &b)
{
    return {trimblanks(b.address),
            trimblanks(b.city) + QStringLiteral(", ") + trimblanks(b.state) + u' ' + trimblanks(b.zip),
            QStringLiteral("Home: ") + trimblanks(b.homephone), QStringLiteral("Cell: ") + trimblanks(b.cellphone),
            QStringLiteral("Work: ") + trimblanks(b.workphone)};
}

void schedulepersonbirthdays(quint8 type, const CustomerBoxes &boxes, const QString &first, const QString &last,
                             const QString &birthdaytext, double years)
{
    const std::optional<QDate> birthday = parsedate(trimblanks(birthdaytext));
    if (!birthday || !(years > 0))
        return;
    const QString text =
        lines(QStringList{QStringLiteral("HAPPY BIRTHDAY!"), trimblanks(first) + u' ' + trimblanks(last),
                          QStringLiteral("Birthday: ") + trimblanks(birthdaytext)}
              + contactlines(boxes));
    const QDate today = clock::today();
    for (int i = 0; i <= years && today.year() + i <= 9999; ++i) {
        const int year = today.year() + i;
        QDate day(year, birthday->month(), birthday->day());
        if (!day.isValid()) // 29 February in a common year
            day = QDate(year, 2, 28);
        if (day >= today)
            store(type, boxes, day, QStringLiteral("8:30 AM"), text);
    }
}

QString namedboxtext(const QWidget &window, const QString &name)
{
    return tocrlf(formboxtext(&window, name));
}

} // namespace

CustomerBoxes customerboxes(const QWidget &w)
{
    auto t = [&w](const char *name) { return namedboxtext(w, QLatin1String(name)); };
    return CustomerBoxes{t("id"),        t("first"),     t("last"),     t("co_first"),   t("co_last"),
                         t("address"),   t("city"),      t("state"),    t("zip"),        t("homephone"),
                         t("cellphone"), t("workphone"), t("birthday"), t("co_birthday")};
}

void schedulebirthdays(quint8 type, const CustomerBoxes &boxes)
{
    const Preferences &p = state().prefs;
    bool schedule = false;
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
    schedulepersonbirthdays(type, boxes, boxes.co_first, boxes.co_last, boxes.co_birthday, years);
}

void scheduleexpiryreminders(const CustomerBoxes &boxes, const QString &dateexpires)
{
    const std::optional<QDate> expires = parsedate(trimblanks(dateexpires));
    if (!expires)
        return;
    const QString advance = trimblanks(state().prefs.p_expire);
    const QStringList details = QStringList{QStringLiteral("Date Lease Expires: ") + trimblanks(dateexpires),
                                            trimblanks(boxes.first) + u' ' + trimblanks(boxes.last),
                                            trimblanks(boxes.co_first) + u' ' + trimblanks(boxes.co_last)}
                                + contactlines(boxes);
    // A part day reaches back into the day before, as subtracting it from the date would.
    const double days = std::ceil(readnumber(advance));
    const QDate warning = std::abs(days) < 4e6 ? expires->addDays(-static_cast<qint64>(days)) : QDate();
    store(listingreminder, boxes, warning, QStringLiteral("8:00 AM"),
          lines(QStringList{QStringLiteral("LISTING EXPIRING IN ") + advance + QStringLiteral(" DAYS!")} + details));
    store(listingreminder, boxes, *expires, QStringLiteral("8:00 AM"),
          lines(QStringList{QStringLiteral("LISTING EXPIRING NOW!")} + details));
}

void schedulenewlistingreminders(const QWidget &listings)
{
    const CustomerBoxes boxes = customerboxes(listings);
    scheduleexpiryreminders(boxes, namedboxtext(listings, QStringLiteral("dateexpires")));
    schedulebirthdays(listingreminder, boxes);
}

QString listingsummary(const QWidget &w)
{
    auto t = [&w](const char *name) { return trimblanks(namedboxtext(w, QLatin1String(name))); };
    return lines({t("first") + u' ' + t("last"), t("co_first") + u' ' + t("co_last"),
                  QStringLiteral("Listing Address:"), t("listingaddress"),
                  t("listingcity") + QStringLiteral(", ") + t("listingstate") + u' ' + t("listingzip"), QString(),
                  QStringLiteral("Home Phone: ") + t("homephone"), QStringLiteral("Cell Phone: ") + t("cellphone"),
                  QStringLiteral("Work Phone: ") + t("workphone")});
}

void schedulelistingreminder(const QWidget &listings)
{
    schedulereminder(listingreminder, namedboxtext(listings, QStringLiteral("id")), listingsummary(listings));
}

void schedulelistingletter(const QWidget &listings)
{
    scheduleletter(listingletter, namedboxtext(listings, QStringLiteral("id")));
}

} // namespace keldo
