/*
 * Supplies the sold window's settings for the shared record-window engines. These are the date
 * menu items, date views over sold_db dated by datesold, the birthday and contact flag passes, and
 * a quick search that matches the sold property's city. Every function reads the shared state when
 * it is called, so it picks up the current database and preferences.
 */
#include "sold/soldviews.h"

#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"

namespace keldo::soldviews {

namespace {
const QString datesold = QStringLiteral("datesold");
// Passed to keldo::dateview as its ordering: sale date first, then last name, then first name.
const QStringList dateorder{datesold, QStringLiteral("last"), QStringLiteral("first")};
} // namespace

const QVector<DateViewItem> &dateviewitems()
{
    static const QVector<DateViewItem> items{
        {"m_soldthismonth", "Sold This Month", "This Month's Sales", DatePeriod::ThisMonth},
        {"m_soldlastmonth", "Sold Last Month", "Last Month's Sales", DatePeriod::LastMonth},
        {"m_soldthisyear", "Sold this Year", "Sold this Year", DatePeriod::YearToDate},
        {"m_allcustomers", "&All Customers", "All Sales", DatePeriod::All},
    };
    return items;
}

View dateview(DatePeriod period, const QDate &today)
{
    // The keldo:: qualifier is needed here. Without it, the name would resolve to this function,
    // because soldviews::dateview hides the engine function of the same name.
    return keldo::dateview(state().sold_db, datesold, period, today, dateorder);
}

View defaultview(const QDate &today)
{
    // This uses SinceYearStart, which differs from the YearToDate period behind the Sold this Year
    // menu item.
    return dateview(DatePeriod::SinceYearStart, today);
}

FlagPass birthdays()
{
    return birthdaypass(QStringLiteral("Customers with Birthdays"), datesold);
}

FlagPass customerstocontact()
{
    // The day count is read from the preferences on every call, so a changed preference applies to
    // the next pass.
    return contactpass(QStringLiteral("Customers to Contact"), datesold, readnumber(state().prefs.p_customer),
                       QStringLiteral("No Customers to Contact"));
}

View quicksearch(const QString &name, const QString &city)
{
    QuickSearchFields fields;
    // Only the city fields are set. Every other QuickSearchFields member keeps its default.
    fields.cityfields = {QStringLiteral("soldcity")};
    return quicksearchview(state().sold_db, fields, name, city);
}

} // namespace keldo::soldviews
