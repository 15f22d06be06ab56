#include "sold/soldviews.h"

#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"

namespace keldo::soldviews {

namespace {
const QString datesold = QStringLiteral("datesold");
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
    return keldo::dateview(state().sold_db, datesold, period, today, dateorder);
}

View defaultview(const QDate &today)
{
    return dateview(DatePeriod::SinceYearStart, today);
}

FlagPass birthdays()
{
    FlagPass pass;
    pass.caption = QStringLiteral("Customers with Birthdays");
    pass.resetfield = datesold;
    pass.candidatefields = {QStringLiteral("birthday"), QStringLiteral("co_birthday")};
    pass.tests = {{FlagTest::Birthday, QStringLiteral("birthday"), flag::birthday, 0},
                  {FlagTest::Birthday, QStringLiteral("co_birthday"), flag::cobirthday, 0}};
    pass.vieworder = {QStringLiteral("last"), QStringLiteral("first")};
    pass.nonetext = QStringLiteral("No Birthdays");
    return pass;
}

FlagPass customerstocontact()
{
    FlagPass pass;
    pass.caption = QStringLiteral("Customers to Contact");
    pass.resetfield = datesold;
    pass.candidatefields = {QStringLiteral("datenextcontact")};
    pass.tests = {
        {FlagTest::Window, QStringLiteral("datenextcontact"), flag::contact, readnumber(state().prefs.p_customer)}};
    pass.vieworder = {QStringLiteral("datenextcontact"), QStringLiteral("last"), QStringLiteral("first")};
    pass.nonetext = QStringLiteral("No Customers to Contact");
    return pass;
}

View quicksearch(const QString &name, const QString &city)
{
    QuickSearchFields fields;
    fields.cityfields = {QStringLiteral("soldcity")};
    return quicksearchview(state().sold_db, fields, name, city);
}

} // namespace keldo::soldviews
