/*
 * Supplies the listing window's settings for the shared record-window engines: the date views over
 * the listings database, three flag passes, the quick search, and the search window's base
 * condition, criteria and cleared boxes. The lists are built once as function-local statics and
 * returned by reference, so every caller shares one copy. The day counts of the passes are read
 * from the preferences in memory at each call, so a changed preference reaches the next pass
 * built.
 */
#include "listings/listingviews.h"

#include "core/recordwindow/searchform.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"

namespace keldo::listingviews {

namespace {
// The order given to the date views: listing date first, then last name, then first name.
const QStringList dateorder{QStringLiteral("datelisted"), QStringLiteral("last"), QStringLiteral("first")};
// The field the date views, the birthday and contact passes and the search base all work from.
const QString datelisted = QStringLiteral("datelisted");
} // namespace

const QVector<DateViewItem> &dateviewitems()
{
    // Built on the first call and kept; the entries stay in the menu's order, each pairing names
    // and captions with its period.
    static const QVector<DateViewItem> items{
        {"m_thismonth", "This Month", "This Month's Listings", DatePeriod::ThisMonth},
        {"m_lastmonth", "Last Month", "Last Month's Listings", DatePeriod::LastMonth},
        {"m_yeartodate", "Year to Date", "Year-to-Date Listings", DatePeriod::YearToDate},
        {"m_alllistings", "All Listings", "All Listings", DatePeriod::All},
    };
    return items;
}

View dateview(DatePeriod period, const QDate &today)
{
    // The caller supplies today, so the period is fixed by that date; the database is looked up in
    // shared state at each call.
    return keldo::dateview(state().listings_db, datelisted, period, today, dateorder);
}

FlagPass birthdays()
{
    return birthdaypass(QStringLiteral("Customers with Birthdays"), datelisted);
}

FlagPass customerstocontact()
{
    // The p_customer preference is read as a number at each call, so a changed day count applies
    // to the next pass built.
    return contactpass(QStringLiteral("Customers to Contact"), datelisted, readnumber(state().prefs.p_customer),
                       QStringLiteral("No Customers to Contact"));
}

FlagPass expiring()
{
    // Built field by field rather than through a shared pass helper: expiry is keyed on
    // dateexpires, not on the listing date.
    FlagPass pass;
    pass.caption = QStringLiteral("Expiring Leases");
    pass.resetfield = QStringLiteral("dateexpires");
    pass.candidatefields = {QStringLiteral("dateexpires")};
    // A single Window test on dateexpires, its width being the p_expire day count read now.
    pass.tests = {
        {FlagTest::Window, QStringLiteral("dateexpires"), flag::expiring, readnumber(state().prefs.p_expire)}};
    // Expiring listings are shown by expiry date, then by last and first name.
    pass.vieworder = {QStringLiteral("dateexpires"), QStringLiteral("last"), QStringLiteral("first")};
    pass.nonetext = QStringLiteral("No Expiring Listings");
    return pass;
}

View quicksearch(const QString &name, const QString &city)
{
    // A default-constructed field set; the name and city text go to the shared quick search over
    // the listings database.
    return quicksearchview(state().listings_db, QuickSearchFields{}, name, city);
}

Condition searchbase()
{
    // Every listing search starts from the hasdate condition on the listing date field.
    return hasdate(datelisted);
}

const QVector<SearchCriterion> &searchcriteria()
{
    using C = SearchCriterion;
    // Each entry is the kind, the first box, the second box (empty for Text) and the fields
    // matched. The "last" box is matched against both last and co_last, so a name typed there also
    // reaches the co-owner; "phone" maps to the field homephone. Range kinds read a pair of boxes
    // ending in 1 and 2, such as listingprice1 and listingprice2 for listingprice.
    static const QVector<SearchCriterion> criteria{
        {C::Text, QStringLiteral("last"), {}, {QStringLiteral("last"), QStringLiteral("co_last")}},
        {C::Text, QStringLiteral("first"), {}, {QStringLiteral("first"), QStringLiteral("co_first")}},
        {C::Text, QStringLiteral("businessname"), {}, {QStringLiteral("businessname")}},
        {C::Text, QStringLiteral("mls"), {}, {QStringLiteral("mls")}},
        {C::Text, QStringLiteral("city"), {}, {QStringLiteral("city")}},
        {C::Text, QStringLiteral("state"), {}, {QStringLiteral("state")}},
        {C::Text, QStringLiteral("phone"), {}, {QStringLiteral("homephone")}},
        {C::Text, QStringLiteral("employer"), {}, {QStringLiteral("employer")}},
        {C::DateRange, QStringLiteral("datelisted1"), QStringLiteral("datelisted2"), {QStringLiteral("datelisted")}},
        {C::DateRange,
         QStringLiteral("datelastcontact1"),
         QStringLiteral("datelastcontact2"),
         {QStringLiteral("datelastcontact")}},
        {C::DateRange,
         QStringLiteral("datenextcontact1"),
         QStringLiteral("datenextcontact2"),
         {QStringLiteral("datenextcontact")}},
        {C::DateRange, QStringLiteral("dateexpires1"), QStringLiteral("dateexpires2"), {QStringLiteral("dateexpires")}},
        {C::NumberRange,
         QStringLiteral("listingprice1"),
         QStringLiteral("listingprice2"),
         {QStringLiteral("listingprice")}},
        {C::Text, QStringLiteral("listingaddress"), {}, {QStringLiteral("listingaddress")}},
        {C::Text, QStringLiteral("listingcity"), {}, {QStringLiteral("listingcity")}},
    };
    return criteria;
}

const QStringList &searchboxes()
{
    // The shared personal-information boxes come first, followed by the listing-only boxes; built
    // once on the first call.
    static const QStringList boxes = personalinformationboxes()
                                     + QStringList{
                                         QStringLiteral("listingaddress"),
                                         QStringLiteral("listingcity"),
                                         QStringLiteral("datelisted1"),
                                         QStringLiteral("datelisted2"),
                                         QStringLiteral("dateexpires1"),
                                         QStringLiteral("dateexpires2"),
                                         QStringLiteral("datelastcontact1"),
                                         QStringLiteral("datelastcontact2"),
                                         QStringLiteral("datenextcontact1"),
                                         QStringLiteral("datenextcontact2"),
                                         QStringLiteral("listingprice1"),
                                         QStringLiteral("listingprice2"),
                                         QStringLiteral("mls"),
                                     };
    return boxes;
}

} // namespace keldo::listingviews
