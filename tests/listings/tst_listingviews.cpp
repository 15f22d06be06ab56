// The listing views: date views, flag passes, quick search and the search criteria, run on a
// temporary program folder with a few listings.

#include "core/recordwindow/viewflow.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "listings/listingviews.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"

#include <QTest>

#include <algorithm>

using namespace keldo;
using keldo::test::ProgramFolder;

namespace {

// Adds a listing; datelisted defaults to a date so the listing takes part in every view.
void addlisting(const ProgramFolder &folder, int id, QVariantMap values)
{
    // The id is written last, so an "id" entry in values is always replaced by the id argument.
    values.insert(QStringLiteral("id"), id);
    // Only a missing key gets the default; a key given with a null QVariant stays null, which is
    // how the undated listings in alllistings, passclearseveryflag and searchcriteria are made.
    if (!values.contains(QStringLiteral("datelisted")))
        values.insert(QStringLiteral("datelisted"), QStringLiteral("2025-01-02"));
    test::addrecord(folder, customerkind::listing, values);
}

// Opens the view on the shared listings database with "id" as the key column and returns the keys
// in the order the view yields them, so comparisons against it also test the view's ordering.
QList<int> idsof(const View &view)
{
    RecordList list;
    QString error;
    // A failed open is only logged, not asserted, so the ids returned are compared as they are by
    // the caller.
    if (!list.open(state().listings_db, view, QStringLiteral("id"), &error))
        qWarning("view failed: %s", qPrintable(error));
    QList<int> ids;
    for (const QVariant &key : list.keys())
        ids << key.toInt();
    return ids;
}

// The view asked for without its order: no ORDER BY, the table read the same way, the same rows.
void checkunordered(const View &view)
{
    const View unordered = view.unordered();
    QVERIFY2(!unordered.sql.contains(QLatin1String("ORDER BY")), qPrintable(unordered.sql));
    // Dropping the order must not change how the table is read: either both queries carry NOT
    // INDEXED or neither does.
    QCOMPARE(unordered.sql.contains(QLatin1String("NOT INDEXED")), view.sql.contains(QLatin1String("NOT INDEXED")));
    QList<int> ordered = idsof(view), any = idsof(unordered);
    // The unordered view promises no row order, so both lists are sorted and compared as
    // collections of ids.
    std::sort(ordered.begin(), ordered.end());
    std::sort(any.begin(), any.end());
    QCOMPARE(any, ordered);
}

// Reads the Flag column straight from the listings file through the folder, not through any view,
// so it sees exactly what a pass wrote. The table name is quoted because "table" is an SQL
// keyword. A null Flag reads as 0.
int flagof(const ProgramFolder &folder, int id)
{
    return folder
        .sqlvalue(QStringLiteral("listings.mdb"), QStringLiteral("SELECT Flag FROM \"table\" WHERE id = ?"), {id})
        .toInt();
}

QDate day(const char *iso)
{
    // A string that does not parse as an ISO date yields an invalid QDate.
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

// Each test builds its own ProgramFolder and then works through state(), the shared databases,
// views and preferences, so the folder must exist before any view is opened or pass is run.
class tst_listingviews : public QObject {
    Q_OBJECT

private slots:
    // Each bounded view takes its first and last day and nothing either side; the same-day listings
    // come by last name.
    void dateviewbounds_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // The periods travel as ints in the data table and are cast back to DatePeriod in
        // dateviewbounds.
        const int thismonth = int(DatePeriod::ThisMonth), lastmonth = int(DatePeriod::LastMonth),
                  ytd = int(DatePeriod::YearToDate);
        // The rows cover month ends of 28, 29 and 31 days, a January whose last month falls in the
        // previous year, and a year to date that is a single day.
        QTest::newRow("this month, leap February")
            << day("2024-02-15") << thismonth << day("2024-02-01") << day("2024-02-29");
        QTest::newRow("this month, plain February")
            << day("2025-02-15") << thismonth << day("2025-02-01") << day("2025-02-28");
        QTest::newRow("this month, December")
            << day("2025-12-31") << thismonth << day("2025-12-01") << day("2025-12-31");
        QTest::newRow("last month in January")
            << day("2025-01-10") << lastmonth << day("2024-12-01") << day("2024-12-31");
        QTest::newRow("last month from 31 March")
            << day("2025-03-31") << lastmonth << day("2025-02-01") << day("2025-02-28");
        QTest::newRow("last month into leap February")
            << day("2024-03-01") << lastmonth << day("2024-02-01") << day("2024-02-29");
        QTest::newRow("year to date") << day("2025-06-05") << ytd << day("2025-01-01") << day("2025-06-05");
        QTest::newRow("year to date on 1 January")
            << day("2025-01-01") << ytd << day("2025-01-01") << day("2025-01-01");
    }
    void dateviewbounds()
    {
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        ProgramFolder folder;
        // Listings 1 and 5 sit one day outside either end and must never appear; 4 sits on the
        // first day and 2 and 3 on the last.
        addlisting(folder, 1, {{"datelisted", isodate(first.addDays(-1))}, {"last", "A"}});
        addlisting(folder, 2, {{"datelisted", isodate(last)}, {"last", "Zed"}});
        addlisting(folder, 3, {{"datelisted", isodate(last)}, {"last", "baker"}});
        addlisting(folder, 4, {{"datelisted", isodate(first)}, {"last", "C"}});
        addlisting(folder, 5, {{"datelisted", isodate(last.addDays(1))}, {"last", "D"}});
        // With distinct ends the order is by date, then by last name: 4 on the first day, then
        // "baker" (3) before "Zed" (2). When first equals last, as on 1 January, all three share
        // one day and sort by name alone: baker, C, Zed gives 3, 4, 2. Lower-case "baker" leading
        // shows the name order ignores case.
        const QList<int> expected = first == last ? QList<int>{3, 4, 2} : QList<int>{4, 3, 2};
        QCOMPARE(idsof(listingviews::dateview(DatePeriod(period), today)), expected);
    }

    void alllistings()
    {
        ProgramFolder folder;
        addlisting(folder, 1, {{"datelisted", QVariant()}});
        addlisting(folder, 2, {{"datelisted", "1800-01-01"}});
        addlisting(folder, 3, {{"datelisted", "2031-05-05"}});
        addlisting(folder, 4, {{"datelisted", "1800-01-02"}});
        // The expected ids show that All leaves out a missing date and 1800-01-01 but keeps
        // 1800-01-02 and a future date, ordered by date.
        QCOMPARE(idsof(listingviews::dateview(DatePeriod::All, day("2025-06-16"))), (QList<int>{4, 3}));
    }

    // Tables whose dates carry a time of day keep it inside its day.
    void timeofdayinsideitsday()
    {
        ProgramFolder folder;
        // Listing 1 is late on the month's last day, 2 falls exactly at midnight of the next month
        // and 3 at midnight of its first day.
        for (const auto &[id, acquired] :
             {std::pair{1, "2024-02-29 15:30"}, std::pair{2, "2024-03-01 00:00"}, std::pair{3, "2024-02-01 00:00"}})
            test::addrecord(folder, customerkind::prospect, {{"id", id}, {"dateacquired", acquired}});
        RecordList list;
        // The view is built on the prospect table with "dateacquired" as the date field and as the
        // order, for February 2024.
        list.open(state().prospect_db, keldo::dateview(state().prospect_db, "dateacquired", DatePeriod::ThisMonth,
                                                       day("2024-02-10"), {"dateacquired"}));
        // 3 then 1 in date order; 2 at 2024-03-01 00:00 is excluded, so the end bound is the start
        // of the next day, not a time on the last one.
        QCOMPARE(list.keys(), (QVector<QVariant>{3, 1}));
    }

    void menuitems()
    {
        QStringList names, captions;
        for (const auto &item : listingviews::dateviewitems()) {
            names << item.name;
            captions << item.caption;
        }
        // Names and captions are compared as ordered lists, so the menu order is part of what is
        // checked.
        QCOMPARE(names, (QStringList{"m_thismonth", "m_lastmonth", "m_yeartodate", "m_alllistings"}));
        QCOMPARE(captions, (QStringList{"This Month's Listings", "Last Month's Listings", "Year-to-Date Listings",
                                        "All Listings"}));
    }

    void birthdays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QVariant>("birthday");
        QTest::addColumn<QVariant>("cobirthday");
        QTest::addColumn<int>("flag");
        const QVariant none;
        // The window runs from today through seven days ahead; 1 marks a birthday hit and 2 a
        // co-birthday hit.
        QTest::newRow("today") << day("2025-03-01") << QVariant("1970-03-01") << none << 1;
        QTest::newRow("seven days ahead") << day("2025-03-01") << QVariant("1970-03-08") << none << 1;
        QTest::newRow("eight days ahead") << day("2025-03-01") << QVariant("1970-03-09") << none << 0;
        QTest::newRow("yesterday") << day("2025-03-01") << QVariant("1970-02-28") << none << 0;
        // 29 February is always read as 28 February, even in a leap year: on 2025-03-01 it has
        // passed, on 2024-02-22 it is six days ahead, and on 2024-02-29 itself it was yesterday.
        QTest::newRow("29 Feb after 28 Feb") << day("2025-03-01") << QVariant("1960-02-29") << none << 0;
        QTest::newRow("29 Feb read as 28 Feb, leap year") << day("2024-02-22") << QVariant("1960-02-29") << none << 1;
        QTest::newRow("29 Feb on 29 Feb itself") << day("2024-02-29") << QVariant("1960-02-29") << none << 0;
        QTest::newRow("29 Feb on 28 Feb, plain year") << day("2025-02-28") << QVariant("1960-02-29") << none << 1;
        // From 28 December the window would reach 4 January, but 2 January is not found because
        // the window does not carry into the next year.
        QTest::newRow("no wrap into January") << day("2025-12-28") << QVariant("1970-01-02") << none << 0;
        QTest::newRow("31 December from 28 December") << day("2025-12-28") << QVariant("1970-12-31") << none << 1;
        QTest::newRow("co-birthday only") << day("2025-06-10") << none << QVariant("1972-06-12") << 2;
        // When both dates hit, the co-birthday's 2 is what gets written.
        QTest::newRow("co-birthday wins") << day("2025-06-10") << QVariant("1970-06-10") << QVariant("1972-06-17") << 2;
        QTest::newRow("birthday hits, co-birthday not")
            << day("2025-06-10") << QVariant("1970-06-10") << QVariant("1972-06-18") << 1;
        // A birthday before 1800 is still checked when a co-birthday is present; with no other
        // date, the listing is not a candidate at all.
        QTest::newRow("birthday before 1800 still tested with a co-birthday")
            << day("2025-06-10") << QVariant("1790-06-11") << QVariant("1972-01-01") << 1;
        QTest::newRow("only date before 1800 is no candidate")
            << day("2025-06-10") << QVariant("1790-06-11") << none << 0;
    }
    void birthdays()
    {
        QFETCH(QDate, today);
        QFETCH(QVariant, birthday);
        QFETCH(QVariant, cobirthday);
        QFETCH(int, flag);
        ProgramFolder folder;
        // The listing starts with Flag 55, so a 0 afterwards shows the pass cleared the old mark
        // rather than leaving it alone.
        addlisting(folder, 7, {{"birthday", birthday}, {"co_birthday", cobirthday}, {"Flag", 55}});
        const FlagPassResult result = runflagpass(state().listings_db, listingviews::birthdays(), today);
        QCOMPARE(flagof(folder, 7), flag);
        QCOMPARE(result.outcome, flag ? FlagOutcome::Found : FlagOutcome::NoneFound);
        // On a hit, the flag view must hold exactly the one marked listing.
        if (flag)
            QCOMPARE(idsof(result.flagview), QList<int>{7});
    }

    // Customers to Contact and Expiring Listings: the window of days around today.
    void windows_data()
    {
        QTest::addColumn<bool>("expiringpass");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("found");
        const QDate today = day("2025-06-10");
        for (const bool expiringpass : {false, true}) {
            const char *pass = expiringpass ? "expiring" : "contact";
            // Every row name is prefixed with its pass, and each row's first column is the pass
            // selector; the rest of the row is streamed on by the caller.
            auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", pass, name) << expiringpass;
            };
            // The window is today plus or minus the number of days, both ends inclusive: for 3
            // days that is 2025-06-07 through 2025-06-13.
            row("3 days, lower edge") << "3" << today.addDays(-3) << true;
            row("3 days, upper edge") << "3" << today.addDays(3) << true;
            row("3 days, a day below") << "3" << today.addDays(-4) << false;
            row("3 days, a day above") << "3" << today.addDays(4) << false;
            // Empty or non-numeric text narrows the window to today alone.
            row("empty, today") << "" << today << true;
            row("empty, tomorrow") << "" << today.addDays(1) << false;
            row("text, today only") << "soon" << today << true;
            // "2.9" is cut to 2 whole days, so today plus 3 is outside while today minus 2 is
            // inside.
            row("fraction dropped") << "2.9" << today.addDays(3) << false;
            row("fraction, whole days kept") << "2.9" << today.addDays(-2) << true;
            row("negative finds nothing") << "-1" << today << false;
            row("30 days") << "30" << today.addDays(30) << true;
            // A window of 1e300 days reaches past any stored date in both directions, so even 1850
            // is found.
            row("huge window, both ends open") << "1e300" << day("1850-01-01") << true;
        }
    }
    void windows()
    {
        QFETCH(bool, expiringpass);
        QFETCH(QString, days);
        QFETCH(QDate, date);
        QFETCH(bool, found);
        ProgramFolder folder;
        // Both preferences get the same text, so whichever pass runs reads the row's value.
        state().prefs.p_customer = state().prefs.p_expire = days;
        const char *field = expiringpass ? "dateexpires" : "datenextcontact";
        addlisting(folder, 1, {{field, isodate(date)}});
        addlisting(folder, 2, {{field, "9999-12-31"}});
        const FlagPass pass = expiringpass ? listingviews::expiring() : listingviews::customerstocontact();
        const FlagPassResult result = runflagpass(state().listings_db, pass, day("2025-06-10"));
        QCOMPARE(result.outcome, found ? FlagOutcome::Found : FlagOutcome::NoneFound);
        // A hit is marked with the pass's own flag value; a miss leaves 0.
        QCOMPARE(flagof(folder, 1), found ? (expiringpass ? flag::expiring : flag::contact) : 0);
        QCOMPARE(flagof(folder, 2) != 0, days == "1e300");
    }

    // The flag view lists only what its own pass marked, in the pass's order: a new listing (100)
    // and the marks of other passes are cleared first, also on listings outside the reset query.
    void passclearseveryflag()
    {
        ProgramFolder folder;
        state().prefs.p_expire = "30";
        // With a 30-day window both expiry dates fall inside; listing 2 expires first and also
        // sorts first by name.
        addlisting(folder, 1, {{"last", "Young"}, {"dateexpires", "2025-06-20"}});
        addlisting(folder, 2, {{"last", "Old"}, {"dateexpires", "2025-06-12"}});
        addlisting(folder, 3, {{"last", "New"}, {"Flag", flag::created}});   // no expiry date
        addlisting(folder, 4, {{"last", "Born"}, {"Flag", flag::birthday}}); // marked earlier
        addlisting(folder, 5, {{"last", "Undated"}, {"datelisted", QVariant()}, {"Flag", flag::contact}});
        const FlagPassResult result = runflagpass(state().listings_db, listingviews::expiring(), day("2025-06-10"));
        QCOMPARE(result.outcome, FlagOutcome::Found);
        // Only listings 1 and 2 count as marked; the cleared listings 3 to 5 are not included.
        QCOMPARE(result.marked, 2);
        QCOMPARE(idsof(result.flagview), (QList<int>{2, 1}));
        for (const int id : {3, 4, 5})
            QCOMPARE(flagof(folder, id), 0);

        // Birthdays and contact order their views by name and next contact.
        addlisting(folder, 6, {{"last", "Ames"}, {"birthday", "1970-06-11"}});
        addlisting(folder, 7, {{"last", "Cole"}, {"co_birthday", "1970-06-12"}});
        const FlagPassResult bdays = runflagpass(state().listings_db, listingviews::birthdays(), day("2025-06-10"));
        QCOMPARE(idsof(bdays.flagview), (QList<int>{6, 7}));
        // Running the birthdays pass also clears the expiring mark that the first pass left on
        // listing 2.
        QCOMPARE(flagof(folder, 2), 0);
    }

    // No record for the reset query: nothing is written at all, the previous view stays.
    void nothingtoreset()
    {
        ProgramFolder folder;
        // The only listing carries the created flag and a next-contact date but no expiry date.
        addlisting(folder, 1, {{"Flag", flag::created}, {"datenextcontact", "2025-06-10"}});
        const FlagPassResult result = runflagpass(state().listings_db, listingviews::expiring(), day("2025-06-10"));
        QCOMPARE(result.outcome, FlagOutcome::NothingToReset);
        // The created flag surviving shows that no write happened.
        QCOMPARE(flagof(folder, 1), flag::created);
    }

    // The window's side of a pass: caption, message, which view ends current, and the grid.
    void passonwindow_data()
    {
        QTest::addColumn<int>("listings"); // 0: none; 1: one listing without dates; 2: one with a birthday today
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("flagviewcurrent");
        QTest::addColumn<int>("gridbuilds");
        // The listings column picks the setup: 2 means a birthday today, 1 a listing with no
        // dates, 0 no listings.
        QTest::newRow("found") << 2 << "" << true << 1;
        // The grid is rebuilt once even when nothing is found; only "nothing to reset" leaves it
        // untouched.
        QTest::newRow("none found") << 1 << "Message: No Birthdays" << false << 1;
        QTest::newRow("nothing to reset") << 0 << "" << false << 0;
    }
    void passonwindow()
    {
        QFETCH(int, listings);
        QFETCH(QString, message);
        QFETCH(bool, flagviewcurrent);
        QFETCH(int, gridbuilds);
        ProgramFolder folder;
        if (listings == 1)
            addlisting(folder, 1, {});
        if (listings == 2)
            addlisting(folder, 1, {{"birthday", "1970-06-16"}});
        // The All view is made current first, so the test can tell whether the pass replaced it.
        const View previous = listingviews::dateview(DatePeriod::All, day("2025-06-16"));
        state().listings_sql = previous;
        QString caption;
        int built = 0;
        // The window is wired to the shared database, view and record set, and its callbacks are
        // replaced by lambdas that record the caption and count rebuilds.
        RecordViews window;
        window.db = &state().listings_db;
        window.sql = &state().listings_sql;
        window.rs = &state().listings_rs;
        window.setcaption = [&](const QString &text) { caption = text; };
        // Each rebuild stores the new view as current and reopens the shared record set on it, as
        // a window's grid would.
        window.setview = [&](const View &view) {
            ++built;
            state().listings_sql = view;
            state().listings_rs.open(state().listings_db, view);
        };
        showflagpass(window, listingviews::birthdays(), day("2025-06-16"));
        QCOMPARE(caption, QString("Customers with Birthdays"));
        QCOMPARE(folder.dialogs().texts().join('|'), message);
        // The current view equals the previous one exactly when the flag view did not become
        // current.
        QCOMPARE(state().listings_sql == previous, !flagviewcurrent);
        // Whatever view ends current, the record set must have been opened on that same view.
        QCOMPARE(state().listings_rs.view(), state().listings_sql);
        // In the found case the flag view holds the one listing; when none is found, the All view
        // still holds the undated-flag listing, which has a date listed.
        QCOMPARE(state().listings_rs.count(), listings ? 1 : 0);
        QCOMPARE(built, gridbuilds);
    }

    void quicksearch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QList<int>>("ids");
        // "smi" matches Smith (1), Goldsmith (2) and the co-last Smithers (3); results come by
        // last name: Goldsmith, Jones, Smith.
        QTest::newRow("last or co-last, by name") << "smi"
                                                  << "" << QList<int>{2, 3, 1};
        QTest::newRow("case ignored, blanks trimmed") << "  GOLDSMITH "
                                                      << "" << QList<int>{2};
        // "field" matches the seller's city of 1 and 2 but not listing 3, whose Springfield is
        // only its listing city.
        QTest::newRow("seller's city only") << ""
                                            << "field" << QList<int>{2, 1};
        QTest::newRow("name and city") << "smith"
                                       << "spring" << QList<int>{1};
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "" << QList<int>{4};
        // %, _ and backslash match only themselves: "_" finds Lee_ann (7) but not Leeann (6), as
        // an SQL wildcard would.
        QTest::newRow("percent is a character") << "%"
                                                << "" << QList<int>{5};
        QTest::newRow("underscore is a character") << "_"
                                                   << "" << QList<int>{7};
        QTest::newRow("backslash is a character") << "\\"
                                                  << "" << QList<int>{8};
        // Every listing in last-name order: Goldsmith, Jones, Lee_ann, Leeann, O'Brien, Per%son,
        // Smith, Wall\ace. Lee_ann leads because '_' sorts before 'e'.
        QTest::newRow("both empty: every listing") << ""
                                                   << "" << QList<int>{2, 3, 7, 6, 4, 5, 1, 8};
        QTest::newRow("nothing") << "zzz"
                                 << "" << QList<int>{};
    }
    void quicksearch()
    {
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(QList<int>, ids);
        ProgramFolder folder;
        addlisting(folder, 1,
                   {{"last", "Smith"}, {"first", "Ann"}, {"city", "Springfield"}, {"listingcity", "Lansing"}});
        addlisting(folder, 2, {{"last", "Goldsmith"}, {"city", "Fairfield"}});
        addlisting(folder, 3,
                   {{"last", "Jones"}, {"co_last", "Smithers"}, {"city", "Detroit"}, {"listingcity", "Springfield"}});
        addlisting(folder, 4, {{"last", "O'Brien"}, {"city", "Lansing"}});
        addlisting(folder, 5, {{"last", "Per%son"}});
        addlisting(folder, 6, {{"last", "Leeann"}});
        addlisting(folder, 7, {{"last", "Lee_ann"}});
        addlisting(folder, 8, {{"last", "Wall\\ace"}});
        QCOMPARE(idsof(listingviews::quicksearch(name, city)), ids);
        // The same search without its order must return the same rows.
        checkunordered(listingviews::quicksearch(name, city));
    }

    void searchcriteria_data()
    {
        QTest::addColumn<QVariantMap>("boxes");
        QTest::addColumn<QList<int>>("ids");
        // Listings in table order 1..6; 6 has no date listed and is never found.
        QTest::newRow("nothing filled") << QVariantMap{} << QList<int>{1, 2, 3, 4, 5};
        // "lee" finds Lee (1), Leeds (2) and the co-last KAPLEE (3); listing 6 is also a Lee but
        // is undated.
        QTest::newRow("last or co-last, any case") << QVariantMap{{"last", "lee"}} << QList<int>{1, 2, 3};
        QTest::newRow("first or co-first") << QVariantMap{{"first", "bob"}} << QList<int>{1, 4};
        QTest::newRow("apostrophe") << QVariantMap{{"last", "O'Brien"}} << QList<int>{4};
        QTest::newRow("blanks only: any text") << QVariantMap{{"last", "  "}} << QList<int>{1, 2, 3, 4, 5};
        // 555 is in listing 1's home phone and listing 2's work phone; only 1 is found, so the
        // work phone is not searched.
        QTest::newRow("home phone only") << QVariantMap{{"phone", "555"}} << QList<int>{1};
        // "5%" finds "A5%" (2) but not "55" (4), so % is matched literally.
        QTest::newRow("mls percent literal") << QVariantMap{{"mls", "5%"}} << QList<int>{2};
        QTest::newRow("seller city, not listing city") << QVariantMap{{"city", "lansing"}} << QList<int>{3};
        QTest::newRow("listing city") << QVariantMap{{"listingcity", "lansing"}} << QList<int>{1};
        // A date range needs both ends; with one end missing, or one end not a valid date such as
        // 2/30, the range is dropped.
        QTest::newRow("one date alone ignored")
            << QVariantMap{{"datelisted1", "1/1/2024"}} << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("bad date ignored")
            << QVariantMap{{"datelisted1", "1/1/2024"}, {"datelisted2", "2/30/2024"}} << QList<int>{1, 2, 3, 4, 5};
        // Dates are typed month/day/year and trimmed; both ends are kept: 2024-01-01 (1) and
        // 2024-01-31 (2) are in, 2023-12-31 (4) and 2024-02-01 (3) are out.
        QTest::newRow("date listed, ends included")
            << QVariantMap{{"datelisted1", "1/1/2024"}, {"datelisted2", " 1/31/2024 "}} << QList<int>{1, 2};
        QTest::newRow("expiry in June") << QVariantMap{{"dateexpires1", "6/1/2024"}, {"dateexpires2", "6/30/2024"}}
                                        << QList<int>{3, 4};
        QTest::newRow("last contact") << QVariantMap{{"datelastcontact1", "3/1/2024"}, {"datelastcontact2", "3/1/2024"}}
                                      << QList<int>{5};
        QTest::newRow("next contact") << QVariantMap{{"datenextcontact1", "7/1/2024"}, {"datenextcontact2", "7/9/2024"}}
                                      << QList<int>{2};
        // 100000 (1) and 200000 (3) are in; 99999 (2) and 200001 (4) fall just outside.
        QTest::newRow("price, ends included")
            << QVariantMap{{"listingprice1", "100000"}, {"listingprice2", "200000"}} << QList<int>{1, 3};
        QTest::newRow("price as typed with $ and commas")
            << QVariantMap{{"listingprice1", "$100,000"}, {"listingprice2", "$150,000"}} << QList<int>{1};
        QTest::newRow("price one end blanks ignored")
            << QVariantMap{{"listingprice1", "100000"}, {"listingprice2", "  "}} << QList<int>{1, 2, 3, 4, 5};
        // Both criteria must hold: 1 and 2 match "lee" and lie under 150000; 3 matches "lee" but
        // has no price.
        QTest::newRow("criteria joined by and")
            << QVariantMap{{"last", "lee"}, {"listingprice1", "0"}, {"listingprice2", "150000"}} << QList<int>{1, 2};
    }
    void searchcriteria()
    {
        QFETCH(QVariantMap, boxes);
        QFETCH(QList<int>, ids);
        ProgramFolder folder;
        addlisting(folder, 1,
                   {{"last", "Lee"},
                    {"co_first", "Bob"},
                    {"homephone", "555-1234"},
                    {"workphone", "1"},
                    {"listingcity", "Lansing"},
                    {"datelisted", "2024-01-01"},
                    {"listingprice", 100000}});
        addlisting(folder, 2,
                   {{"last", "Leeds"},
                    {"mls", "A5%"},
                    {"workphone", "555-0000"},
                    {"datelisted", "2024-01-31"},
                    {"datenextcontact", "2024-07-09"},
                    {"listingprice", 99999}});
        addlisting(folder, 3,
                   {{"co_last", "KAPLEE"},
                    {"city", "Lansing"},
                    {"datelisted", "2024-02-01"},
                    {"dateexpires", "2024-06-01"},
                    {"listingprice", 200000}});
        addlisting(folder, 4,
                   {{"last", "O'Brien"},
                    {"first", "Bobby"},
                    {"mls", "55"},
                    {"dateexpires", "2024-06-30"},
                    {"datelisted", "2023-12-31"},
                    {"listingprice", 200001}});
        addlisting(folder, 5, {{"last", "Other"}, {"datelastcontact", "2024-03-01"}, {"dateexpires", "2024-07-01"}});
        addlisting(folder, 6, {{"last", "Lee"}, {"datelisted", QVariant()}});
        // The callback reads each criterion's two texts from the row's map by its box names; no
        // tick is set.
        const View view =
            searchview(state().listings_db, listingviews::searchbase(), listingviews::searchcriteria(),
                       [&](const SearchCriterion &c) {
                           return CriterionValues{boxes.value(c.box).toString(), boxes.value(c.box2).toString(), false};
                       });
        QCOMPARE(idsof(view), ids);
        // The search reads the table with NOT INDEXED and puts its conditions in a WHERE clause.
        QVERIFY(view.sql.contains(QLatin1String(" NOT INDEXED WHERE ")));
        checkunordered(view);
        // Every parameter of three or more characters must be absent from the SQL text, so typed
        // values are bound as parameters. Shorter ones are allowed because they can occur in the
        // SQL by chance.
        for (const QVariant &param : view.params)
            QVERIFY2(!view.sql.contains(param.toString()) || param.toString().size() < 3, qPrintable(view.sql));
    }

    // Ranges and ticks over a main field and a second one (the prospects' wanted and current home).
    void criteriaovertwofields_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QList<int>>("ids");
        // Range 1500 to 2000 finds 1 by its main field and 2 by its second; 3 is outside on both
        // fields.
        QTest::newRow("number range, either field") << int(SearchCriterion::NumberRange) << "1500"
                                                    << "2000" << false << QList<int>{1, 2};
        // A set tick finds a listing whose tick is set in either field: 2 on the main one, 3 on
        // the second.
        QTest::newRow("tick, either field") << int(SearchCriterion::Checked) << ""
                                            << "" << true << QList<int>{2, 3};
        QTest::newRow("tick clear: no condition") << int(SearchCriterion::Checked) << ""
                                                  << "" << false << QList<int>{1, 2, 3};
    }
    void criteriaovertwofields()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, text2);
        QFETCH(bool, checked);
        QFETCH(QList<int>, ids);
        ProgramFolder folder;
        // Each row holds id, square feet, second square feet, feature tick and second feature
        // tick; listing 1's null second area shows that a null field does not block a match on the
        // other.
        const QList<QVariantList> rows{{1, 1500, QVariant(), 0, 0}, {2, 900, 2000, 1, 0}, {3, 3000, 2001, 0, 1}};
        for (const QVariantList &r : rows)
            test::addrecord(
                folder, customerkind::prospect,
                {{"id", r[0]}, {"squarefeet", r[1]}, {"c_squarefeet", r[2]}, {"feature0", r[3]}, {"c_feature0", r[4]}});
        const bool number = kind == SearchCriterion::NumberRange;
        // The criterion takes its kind, its first and second box names and the fields it tests; a
        // tick needs no second box.
        const SearchCriterion criterion{
            SearchCriterion::Kind(kind), number ? "squarefeet1" : "feature0", number ? "squarefeet2" : "",
            number ? QStringList{"squarefeet", "c_squarefeet"} : QStringList{"feature0", "c_feature0"}};
        const View view =
            searchview(state().prospect_db, {"\"id\" > 0", {}}, {criterion}, [&](const SearchCriterion &) {
                return CriterionValues{text, text2, checked};
            });
        RecordList list;
        list.open(state().prospect_db, view);
        QList<int> found;
        for (const QVariant &key : list.keys())
            found << key.toInt();
        QCOMPARE(found, ids);
    }
};

// Generates the main function that runs every private slot in order, each _data slot feeding its
// test.
QTEST_MAIN(tst_listingviews)
#include "tst_listingviews.moc"
