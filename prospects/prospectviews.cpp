/*
 * Builds the prospect window's views, flag passes, quick search and search criteria by handing
 * fixed arguments to the shared record-window engines, with the prospect table and preferences
 * taken from shared state. Each function returns what its engine builds and keeps no state of its
 * own. The exceptions are dateorder and searchcriteria: each builds its list once, on the first
 * call, and returns a reference to that same list on every later call.
 */
#include "prospects/prospectviews.h"

#include "core/storage/patternmatch.h"
#include "core/storage/quicksearch.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "prospects/prospectrec.h"

namespace keldo::prospectviews {

namespace {
// Named once because it serves as the first sort key, as the date field of both flag passes and as
// the field of the search base.
const QString dateacquired = QStringLiteral("dateacquired");
} // namespace

const QStringList &dateorder()
{
    // Built on the first call and shared by every caller. Prospects acquired on the same day list
    // by last name, and then by first name.
    static const QStringList order{dateacquired, QStringLiteral("last"), QStringLiteral("first")};
    return order;
}

View defaultview()
{
    // Any interest level that holds "Hot", the offered "Hot (In Market Now)" and typed ones alike.
    return selectview(state().prospect_db,
                      {matchclause(QStringLiteral("interestlevel")), {containing(QStringLiteral("Hot"))}}, dateorder(),
                      Ordering::BySort);
}

View allprospects()
{
    // Every prospect: reading the table through and sorting beats fetching each row through the index.
    return selectview(state().prospect_db, {}, dateorder(), Ordering::BySort);
}

FlagPass birthdays()
{
    return birthdaypass(QStringLiteral("Prospects with Birthdays"), dateacquired);
}

FlagPass prospectstocontact()
{
    // The day count is read from the preference text in memory on each call, so a preference
    // changed during the run applies to the next pass built.
    return contactpass(QStringLiteral("Prospects to Contact"), dateacquired, readnumber(state().prefs.p_prospect),
                       QStringLiteral("No Prospects to Contact"));
}

View quicksearch(const QString &name, const QString &city)
{
    return quicksearchview(state().prospect_db, QuickSearchFields{}, name, city);
}

Condition searchbase()
{
    // The search starts from the records hasdate selects on the date acquired field, and the
    // criteria are then joined onto this base.
    return hasdate(dateacquired);
}

const QVector<SearchCriterion> &searchcriteria()
{
    using C = SearchCriterion;
    // The list is filled by a lambda called once, when the static is first initialised; later
    // calls return the finished list without rebuilding it.
    static const QVector<SearchCriterion> criteria = [] {
        // A text criterion reads one box, leaves the second box name empty and lists the fields
        // that box is matched against.
        auto text = [](const char *box, QStringList fields) {
            return C{C::Text, QString::fromLatin1(box), {}, fields};
        };
        // A range criterion reads a first and a second box, such as price1 and price2, for the two
        // ends of the range.
        auto range = [](C::Kind kind, const char *first, const char *second, QStringList fields) {
            return C{kind, QString::fromLatin1(first), QString::fromLatin1(second), fields};
        };
        // Many boxes list two fields: the main one and a co_ or c_ counterpart. For example, the
        // last box is matched against both last and co_last.
        QVector<SearchCriterion> c{
            text("last", {"last", "co_last"}),
            text("first", {"first", "co_first"}),
            text("businessname", {"businessname"}),
            text("city", {"city", "c_city"}),
            text("state", {"state"}),
            text("phone", {"homephone", "co_homephone"}),
            text("employer", {"employer"}),
            range(C::DateRange, "dateacquired1", "dateacquired2", {"dateacquired"}),
            range(C::DateRange, "datelastcontact1", "datelastcontact2", {"datelastcontact"}),
            range(C::DateRange, "dateinmarket1", "dateinmarket2", {"dateinmarket"}),
            range(C::NumberRange, "price1", "price2", {"price", "c_price"}),
            range(C::NumberRange, "acres1", "acres2", {"acres", "c_acres"}),
            range(C::NumberRange, "squarefeet1", "squarefeet2", {"squarefeet", "c_squarefeet"}),
            range(C::NumberRange, "rooms1", "rooms2", {"rooms", "c_rooms"}),
            range(C::NumberRange, "bedrooms1", "bedrooms2", {"bedrooms", "c_bedrooms"}),
            range(C::NumberRange, "bathrooms1", "bathrooms2", {"bathrooms", "c_bathrooms"}),
            text("basement", {"basement", "c_basement"}),
            text("garage", {"garage", "c_garage"}),
            text("prospectsource", {"prospectsource"}),
            text("cities", {"cities"}),
            text("construction", {"construction", "c_construction"}),
            text("subdivision", {"subdivision", "c_subdivision"}),
            text("streets", {"streets"}),
            text("interestlevel", {"interestlevel"}),
        };
        // The type check boxes join after the text and range criteria, and each one names a single
        // field.
        for (int i = 0; i < prospectrec::typecount; ++i)
            c << C{C::Checked, prospectrec::typebox(i), {}, {prospectrec::typefield(i)}};
        // Each feature check box names two fields: the feature's own field and the same name with
        // "c_" in front.
        for (int i = 0; i < prospectrec::featurecount; ++i)
            c << C{C::Checked,
                   prospectrec::featurebox(i),
                   {},
                   {prospectrec::featurefield(i), QStringLiteral("c_") + prospectrec::featurefield(i)}};
        return c;
    }();
    return criteria;
}

} // namespace keldo::prospectviews
