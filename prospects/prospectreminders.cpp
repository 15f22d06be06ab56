#include "prospects/prospectreminders.h"

#include "core/recordwindow/fieldrules.h"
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
    return [&window](const char *name) { return trimblanks(reminderboxtext(window, QLatin1String(name))); };
}

} // namespace

void scheduleinmarket(const QWidget &w)
{
    const auto t = boxreader(w);
    const std::optional<QDate> inmarket = parsedate(t("dateinmarket"));
    if (!inmarket)
        return;
    const CustomerBoxes boxes = customerboxes(w);
    const QStringList head{QStringLiteral("PREVIOUS PROSPECT NOW IN MARKET!"),
                           QStringLiteral("Date in Market: ") + t("dateinmarket"), t("first") + u' ' + t("last"),
                           t("co_first") + u' ' + t("co_last")};
    storereminder(MessageType::prospectreminder, boxes, *inmarket, QStringLiteral("8:00 AM"),
                  reminderlines(head + contactlines(boxes)));
}

void schedulenewprospectreminders(const QWidget &w)
{
    scheduleinmarket(w);
    schedulebirthdays(MessageType::prospectreminder, customerboxes(w));
}

QString summary(const QWidget &w)
{
    const auto t = boxreader(w);
    return reminderlines({t("first") + u' ' + t("last"), t("co_first") + u' ' + t("co_last"), t("address"),
                          t("city") + QStringLiteral(", ") + t("state") + u' ' + t("zip"), QString(),
                          QStringLiteral("Home Phone: ") + t("homephone"),
                          QStringLiteral("Cell Phone: ") + t("cellphone"),
                          QStringLiteral("Work Phone: ") + t("workphone")});
}

void schedulemessage(const QWidget &w)
{
    schedulereminder(MessageType::prospectreminder, formboxtext(&w, QStringLiteral("id")), summary(w));
}

void scheduleletter(const QWidget &w)
{
    keldo::scheduleletter(MessageType::prospectletter, formboxtext(&w, QStringLiteral("id")));
}

} // namespace keldo::prospectreminders
