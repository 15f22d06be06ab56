/*
 * Qt Test cases for the listings window, each run against a fresh ProgramFolder that holds the
 * program's data files and records dialogs, answering them from a queue. The helpers in the
 * anonymous namespace seed rows into the listings table and read stored fields back. Each test
 * drives the window through buttons, menu actions or direct calls, then compares what the window
 * shows with what the table holds. The window shares its recordset, view and new-record flag
 * through state(). Several tests move or reopen that shared recordset behind the window to show
 * that saves, deletes and navigation follow the listing on screen instead.
 */
#include "core/storage/preferences.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "listings/listingrec.h"
#include "listings/listings.h"
#include "office/form1.h"
#include "support/focusselection.h"
#include "support/nonfiles.h"
#include "support/ordinaryuser.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordwindowkit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <optional>

using namespace keldo;
using namespace keldo::test;

namespace {

// The listings database file, addressed by name when a test edits the table directly through
// folder.sql.
const QString listingsdb = QStringLiteral("listings.mdb");

// A listing row for fixtures: the fields given, the rest as the schema defaults them.
void addlisting(const ProgramFolder &folder, const QVariantMap &fields)
{
    test::addrecord(folder, customerkind::listing, fields);
}

// Fills the fields every seeded listing needs and lets more add others; an entry in more under one
// of these keys is overwritten by the named arguments.
void addlisting(const ProgramFolder &folder, int id, const QString &first, const QString &last,
                const QString &datelisted, const QVariantMap &more = {})
{
    QVariantMap fields = more;
    fields.insert(QStringLiteral("id"), id);
    fields.insert(QStringLiteral("first"), first);
    fields.insert(QStringLiteral("last"), last);
    fields.insert(QStringLiteral("datelisted"), datelisted);
    // The last-contact date copies the date listed so the seeded row passes the save check, which
    // rejects an empty last-contact date; tests that save without touching that box rely on this.
    fields.insert(QStringLiteral("datelastcontact"), datelisted);
    addlisting(folder, fields);
}

// Reads one field straight from the table, apart from the window, so a test sees only what a save
// actually wrote; after a delete the row's id reads back as an invalid QVariant, as deletelisting
// checks.
QVariant stored(const ProgramFolder &folder, int id, const QString &field)
{
    return test::storedfield(folder, customerkind::listing, id, field);
}

// Three listings of the default view, in its order (date listed, last, first).
void threelistings(const ProgramFolder &folder)
{
    // The ids are out of step with the view order: sorted by date listed the grid shows 7, 3, 5,
    // so first is 7, last is 5 and next after 7 is 3, which navigation and storednumberssurvive
    // depend on.
    addlisting(folder, 7, QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("2025-01-10"));
    addlisting(folder, 3, QStringLiteral("Carl"), QStringLiteral("Brown"), QStringLiteral("2025-02-01"));
    addlisting(folder, 5, QStringLiteral("Dora"), QStringLiteral("Adams"), QStringLiteral("2025-03-05"));
}

// The listing window over the three listings, shown (and active, for focus and keys) on one of them.
listings &threelistingsshownon(const ProgramFolder &folder, int id, bool active = false)
{
    threelistings(folder);
    // Seeds before loading so the window's first load sees all three rows; pass active for tests
    // that depend on focus or key presses.
    return shownon<listings>(id, active);
}

QString today()
{
    // The fixture's current day in the m/d/yyyy form the window shows, compared with dates the
    // window stamps; newlistingleftbycloseboxstays checks the same day in the table's ISO form.
    return QStringLiteral("6/16/2025");
}

} // namespace

// Each private slot is one test; a slot with a _data twin runs once for each row the twin adds.
class tst_listings : public QObject {
    Q_OBJECT
private slots:
    void firstloadonemptytable();
    void modeswitchsetstheelements();
    void gridcells_data();
    void gridcells();
    void gridclickopensrecord();
    void onerecordviewopensbyclickgrid();
    void newlisting();
    void newlistingcounterbehindtable();
    void newlistingleftbycloseboxstays();
    void fieldconversions_data();
    void fieldconversions();
    void clearformleavesidandsearch();
    void nextcontactdatepassesthroughhidden();
    void validation_data();
    void validation();
    void savemessage();
    void failedcheckkeepsedits_data();
    void failedcheckkeepsedits();
    void savewritesshownlistingafterlistmoved();
    void storednumberssurvive_data();
    void storednumberssurvive();
    void navigation_data();
    void navigation();
    void deletelisting();
    void contactstamp_data();
    void contactstamp();
    void datebuttons();
    void citylookupkeepstypedstate();
    void expiryfromdatelisted_data();
    void expiryfromdatelisted();
    void leavingandreopening();
    void mainwindowopensit();
    void searchforlistingunloads();
    void picklists();
    void unreadablepicklistisnamed_data();
    void unreadablepicklistisnamed();
    void newrecordflag();
    void selectsonfocus();
    void selectingboxes();
    void leavingbringsmainwindow_data();
    void leavingbringsmainwindow();
    void taborder_data();
    void taborder();
    void renders();
};

void tst_listings::firstloadonemptytable()
{
    ProgramFolder folder;
    listings &w = form<listings>();
    QCOMPARE(w.windowTitle(), QStringLiteral("Current Listings: Quick Search for Others"));
    // Loading on an empty table still clears the first-load flag and stores the default view in
    // the shared state.
    QVERIFY(!state().listings_firstload);
    QCOMPARE(state().listings_sql, listings::defaultview());
    QVERIFY(w.gridmode());
    const FlexGrid &g = w.grid();
    // Two rows on an empty table: the header and one blank data row.
    QCOMPARE(g.rows(), 2);
    QCOMPARE(g.cols(), 7);
    const QStringList headers{QString(),
                              QStringLiteral("Name"),
                              QStringLiteral("Address"),
                              QStringLiteral("City"),
                              QStringLiteral("Price"),
                              QStringLiteral("Date Listed"),
                              QStringLiteral("Date Expires")};
    // Column 0 holds the listing id, one unit wide and hidden, so the six visible columns line up
    // with the headers after it.
    const QList<int> widths{1, 3000, 3000, 2000, 1300, 1300, 1300};
    for (int c = 0; c < 7; ++c) {
        QCOMPARE(g.textmatrix(0, c), headers[c]);
        QCOMPARE(g.colwidth(c), widths[c]);
        QCOMPARE(g.colalignment(c), Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(g.textmatrix(1, c), QString());
    }
    QVERIFY(g.isColumnHidden(0));
    // The blank row opens nothing.
    w.grid().clickrow(1);
    QVERIFY(w.gridmode());
    // Neither a row click nor clickgrid leaves grid mode while the only data row is blank.
    w.clickgrid();
    QVERIFY(w.gridmode());
}

void tst_listings::modeswitchsetstheelements()
{
    ProgramFolder folder;
    threelistings(folder);
    listings &w = form<listings>();
    w.show();
    // The groups name the window's controls and menu entries whose state checkmodes checks as the
    // window switches between grid and record mode, with Command5 as the way back to the grid.
    const ModeNames names{{"Command10", "Frame10", "f_customerlist"},
                          {"Command5", "Command6", "Command7", "Command8", "Command9"},
                          {"m_newlisting", "m_searchlisting", "miport", "m_exit", "m_printlistings", "m_printlabels"},
                          {"m_deletelisting", "m_savelisting", "m_printlisting", "m_appointment"},
                          {"m_printletter", "m_thismonth", "m_schmess", "m_schlet"},
                          "Command5"};
    // These extra checks hold whatever the bool argument is: the File and Print menus stay enabled
    // and the record frame stays visible in both modes.
    checkmodes(w, names, 3, [&w](bool) {
        QVERIFY(w.menu(QStringLiteral("m_file"))->menuAction()->isEnabled());
        QVERIFY(w.menu(QStringLiteral("m_print"))->menuAction()->isEnabled());
        // The record view is never switched: the grid frame covers it.
        QVERIFY(w.recordframe()->isVisible());
    });
}

void tst_listings::gridcells_data()
{
    // Each row is one listing, given id 12 and a fixed date listed by gridcells; cells are the six
    // visible columns of its grid row.
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QStringList>("cells"); // Name, Address, City, Price, Date Listed, Date Expires

    // Builds seller and co-seller names; the Name column joins them and writes a shared last name
    // once, as first & cofirst last.
    auto fields = [](QString first, QString last, QString cofirst, QString colast) {
        return QVariantMap{{"first", first}, {"last", last}, {"co_first", cofirst}, {"co_last", colast}};
    };
    QTest::newRow("same last name") << fields("Ann", "Smith", "Bob", "Smith")
                                    << QStringList{"Ann & Bob Smith", "", "", "", "1/10/2025", ""};
    QTest::newRow("other last name") << fields("Ann", "Smith", "Bob", "Jones")
                                     << QStringList{"Ann Smith & Bob Jones", "", "", "", "1/10/2025", ""};
    QTest::newRow("no co-seller") << fields("Ann", "Smith", "", "")
                                  << QStringList{"Ann Smith", "", "", "", "1/10/2025", ""};
    // With both last names empty the join still ends in the space before the last name, so the
    // cell keeps a trailing blank.
    QTest::newRow("both last names empty")
        << fields("Ann", "", "Bob", "") << QStringList{"Ann & Bob ", "", "", "", "1/10/2025", ""};
    QTest::newRow("names are trimmed") << fields("  Ann ", " Smith  ", "Bob ", "Smith ")
                                       << QStringList{"Ann & Bob Smith", "", "", "", "1/10/2025", ""};

    // Seller address and city differ from the property's, so the row shows that Address and City
    // come from listingaddress and listingcity, trimmed, and that Price gets a dollar sign with no
    // grouping: 150000.0 shows as $150000.
    QVariantMap property = fields("Ann", "Smith", "", "");
    property.insert("address", "1 Seller Road");
    property.insert("city", "Sellertown");
    property.insert("listingaddress", "  12 Elm Street ");
    property.insert("listingcity", " Springfield");
    property.insert("listingprice", 150000.0);
    property.insert("dateexpires", "2025-07-09");
    QTest::newRow("the property, not the seller")
        << property << QStringList{"Ann Smith", "12 Elm Street", "Springfield", "$150000", "1/10/2025", "7/9/2025"};
    QVariantMap free = fields("Ann", "Smith", "", "");
    free.insert("listingprice", 0.0);
    // A zero price leaves the Price cell empty rather than showing $0.
    QTest::newRow("price 0 is empty") << free << QStringList{"Ann Smith", "", "", "", "1/10/2025", ""};
}

void tst_listings::gridcells()
{
    QFETCH(QVariantMap, fields);
    QFETCH(QStringList, cells);
    ProgramFolder folder;
    fields.insert("id", 12);
    fields.insert("datelisted", "2025-01-10");
    addlisting(folder, fields);
    listings &w = form<listings>();
    // The header and the one seeded listing, whose id sits in the hidden column 0.
    QCOMPARE(w.grid().rows(), 2);
    QCOMPARE(w.grid().textmatrix(1, 0), QStringLiteral("12"));
    for (int c = 1; c <= 6; ++c)
        QCOMPARE(w.grid().textmatrix(1, c), cells[c - 1]);
}

void tst_listings::gridclickopensrecord()
{
    ProgramFolder folder;
    threelistings(folder);
    // Without a date listed the default view leaves it out.
    addlisting(folder, QVariantMap{{"id", 9}, {"first", "Eve"}, {"last", "Nodate"}});
    listings &w = form<listings>();
    w.show();
    // Row order follows the default view, and the listing without a date listed is left out, so
    // four rows means the header and the three dated listings.
    QCOMPARE(w.grid().rows(), 4);
    QCOMPARE(w.grid().textmatrix(1, 1), QStringLiteral("Ann Smith"));
    QCOMPARE(w.grid().textmatrix(2, 1), QStringLiteral("Carl Brown"));
    QCOMPARE(w.grid().textmatrix(3, 1), QStringLiteral("Dora Adams"));
    // gridrowof gives -1 for an id that is not in the grid.
    QCOMPARE(gridrowof(w, 9), -1);

    // A real click on the second row.
    const QModelIndex index = w.grid().model()->index(1, 1);
    // A real mouse click on the cell of the second listing, id 3, going through the view's own
    // click handling rather than clickrow.
    QTest::mouseClick(w.grid().viewport(), Qt::LeftButton, {}, w.grid().visualRect(index).center());
    QVERIFY(!w.gridmode());
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("3"));
    QCOMPARE(w.text(QStringLiteral("first")), QStringLiteral("Carl"));
    QCOMPARE(w.text(QStringLiteral("datelisted")), QStringLiteral("2/1/2025"));
    // Opening a row also moves the shared recordset onto that listing.
    QCOMPARE(state().listings_rs.key().toInt(), 3);

    // A row whose listing is no longer in the list does nothing.
    click(w, "Command5");
    // Another window reopens the shared recordset on listing 7 alone while the grid still shows
    // the old rows, so clicking the row of listing 5 finds nothing to open and leaves the last
    // shown listing in the boxes.
    state().listings_rs.open(state().listings_db, View{QStringLiteral("SELECT * FROM \"table\" WHERE id = ?"), {7}});
    w.grid().clickrow(gridrowof(w, 5));
    QVERIFY(w.gridmode());
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("3"));
}

void tst_listings::onerecordviewopensbyclickgrid()
{
    // How the message window and the planner re-open a listing by its id.
    ProgramFolder folder;
    threelistings(folder);
    listings &w = form<listings>();
    // Clears the grid, points the shared view at listing 5 alone and rebuilds the grid from the
    // reopened recordset, the sequence another window uses to bring up one listing.
    w.cleargrid();
    state().listings_sql = View{QStringLiteral("SELECT * FROM \"table\" WHERE id = ?"), {5}};
    state().listings_rs.open(state().listings_db, state().listings_sql);
    w.creategrid(QStringLiteral("normal"));
    QCOMPARE(w.grid().rows(), 2);
    // Building the grid reads the recordset to its end, so the listing clickgrid opens cannot come
    // from the recordset's current position.
    QVERIFY(state().listings_rs.eof());
    w.show();
    w.clickgrid();
    QVERIFY(!w.gridmode());
    QCOMPARE(w.text(QStringLiteral("first")), QStringLiteral("Dora"));

    // The one-listing view stays the window's view on the way back to the grid.
    click(w, "Command5");
    QVERIFY(w.gridmode());
    QCOMPARE(w.grid().rows(), 2);
    QCOMPARE(w.grid().textmatrix(1, 0), QStringLiteral("5"));

    // After cleargrid only the blank row remains, and gridclick on it stays in grid mode.
    w.cleargrid();
    QCOMPARE(w.grid().rows(), 2);
    QCOMPARE(w.grid().textmatrix(1, 0), QString());
    w.gridclick();
    QVERIFY(w.gridmode());
}

void tst_listings::newlisting()
{
    ProgramFolder folder;
    threelistings(folder);
    // The counter holds the last id handed out: 41 in the preferences table gives the new listing
    // id 42.
    folder.sql(QStringLiteral("database.mdb"),
               QStringLiteral("UPDATE preference_table SET listing_counter = 41, lastdate = '2025-06-01'"));
    listings &w = form<listings>();
    w.show();
    const View before = state().listings_sql;
    // Names the New action, the counter column, the id expected, the two dates stamped on a new
    // listing, the control back to the grid and the navigation buttons for checknewrecord.
    checknewrecord(folder, w,
                   {"m_newlisting",
                    "listing_counter",
                    42,
                    {"datelisted", "datelastcontact"},
                    "Command5",
                    {"Command6", "Command7", "Command8", "Command9"}});
    QVERIFY(state().listings_newrecord);
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("42"));
    // Only the two stamped dates are filled; the expiry stays empty on screen and in the table.
    QCOMPARE(w.text(QStringLiteral("dateexpires")), QString());
    // The other fields as the table defaults them.
    QVERIFY(stored(folder, 42, "dateexpires").isNull());
    QVERIFY(stored(folder, 42, "birthday").isNull());
    QCOMPARE(stored(folder, 42, "first").toString(), QString());
    QCOMPARE(stored(folder, 42, "listingprice").toDouble(), 0.0);
    // The list is the window's.
    QCOMPARE(state().listings_rs.key().toInt(), 42);

    // Save right away: no error.
    folder.dialogs().reset();
    // A new listing saved untouched passes the check, since both required dates were stamped.
    trigger(w, "m_savelisting");
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: Listing Saved")});

    click(w, "Command5");
    QVERIFY(w.gridmode());
    // Going back restores the view in use before New; the new row sorts last because its date
    // listed is the newest, and column 5, Date Listed, shows today.
    QCOMPARE(state().listings_sql, before);
    QCOMPARE(w.grid().rows(), 5);
    QCOMPARE(w.grid().textmatrix(4, 0), QStringLiteral("42"));
    QCOMPARE(w.grid().textmatrix(4, 5), today());
}

void tst_listings::newlistingcounterbehindtable()
{
    // A counter behind the table's ids (a restored preferences file) must not stop New.
    ProgramFolder folder;
    threelistings(folder);
    // A counter of 4 is below the largest id, 7; taking 5 would land on an existing listing, so
    // New moves past every id to 8, raises the counter to match and leaves listing 5 intact.
    folder.sql(QStringLiteral("database.mdb"), QStringLiteral("UPDATE preference_table SET listing_counter = 4"));
    listings &w = form<listings>();
    trigger(w, "m_newlisting");
    QVERIFY(folder.dialogs().calls.isEmpty());
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("8"));
    // The same Flag value that newlistingleftbycloseboxstays expects on a row New inserts.
    QCOMPARE(stored(folder, 8, "Flag").toInt(), 100);
    QCOMPARE(stored(folder, 5, "first").toString(), QStringLiteral("Dora"));
    QCOMPARE(
        folder.sqlvalue(QStringLiteral("database.mdb"), QStringLiteral("SELECT listing_counter FROM preference_table"))
            .toInt(),
        8);
}

void tst_listings::newlistingleftbycloseboxstays()
{
    ProgramFolder folder;
    listings &w = form<listings>();
    w.show();
    trigger(w, "m_newlisting");
    // New has already inserted the row, so closing by the close box without a save leaves it
    // stored with its stamped dates, includeinprinting on and the new-row Flag.
    const int id = w.text(QStringLiteral("id")).toInt();
    w.close();
    // Runs pending deferred deletes so the closed window is really gone before loadedform is
    // asked.
    flushdeletes();
    QVERIFY(!loadedform<listings>());
    QCOMPARE(stored(folder, id, "datelisted").toString(), QStringLiteral("2025-06-16"));
    QCOMPARE(stored(folder, id, "datelastcontact").toString(), QStringLiteral("2025-06-16"));
    QVERIFY(stored(folder, id, "dateexpires").isNull());
    QCOMPARE(stored(folder, id, "includeinprinting").toInt(), 1);
    QCOMPARE(stored(folder, id, "Flag").toInt(), 100);
}

void tst_listings::fieldconversions_data()
{
    // Each row types one value into one box of listing 3, saves, then checks the stored value and
    // the box once the listing is shown again.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("expected"); // stored; an invalid QVariant for no value
    QTest::addColumn<QString>("shown");     // after the listing is shown again

    QTest::newRow("name trimmed") << "first"
                                  << "  Ann  " << QVariant("Ann") << "Ann";
    QTest::newRow("state cut to 2") << "state"
                                    << "Michigan" << QVariant("Mi") << "Mi";
    // Cut to 10 before trimming: "  12345-6789" becomes "  12345-67" and then "12345-67"; trimming
    // first would have kept 12345-678.
    QTest::newRow("zip cut before trim") << "zip"
                                         << "  12345-6789" << QVariant("12345-67") << "12345-67";
    QTest::newRow("property state cut to 20")
        << "listingstate"
        << "North Carolina State Line" << QVariant("North Carolina State") << "North Carolina State";
    // Trimmed first to 11 characters, then cut to 10, dropping the final t.
    QTest::newRow("square feet trimmed then cut") << "squarefeet"
                                                  << "  2,400 sq ft" << QVariant("2,400 sq f") << "2,400 sq f";
    // A zero is stored as typed but shown empty, and so is 0.00 in acres.
    QTest::newRow("square feet 0 shows empty") << "squarefeet"
                                               << "0" << QVariant("0") << "";
    // Text in a numeric box is kept as text, cut to the box's 3 characters.
    QTest::newRow("rooms not a number shown as stored") << "rooms"
                                                        << "many" << QVariant("man") << "man";
    QTest::newRow("zero with decimals shows empty") << "acres"
                                                    << "0.00" << QVariant("0.00") << "";
    QTest::newRow("year built cut to 4") << "yearbuilt"
                                         << "19995" << QVariant("1999") << "1999";
    QTest::newRow("city tax dollar sign") << "citytaxes"
                                          << "$1,200" << QVariant("$1,200") << "$1,200";
    QTest::newRow("price with grouping") << "listingprice"
                                         << "250,000" << QVariant(250000.0) << "250000";
    QTest::newRow("price with dollar") << "listingprice"
                                       << "$250" << QVariant(250.0) << "250";
    // Price is stored as a whole number rounded down: 199.99 gives 199 and -2.5 gives -3; text
    // that is not a number stores 0, which shows empty.
    QTest::newRow("price fraction dropped") << "listingprice"
                                            << "199.99" << QVariant(199.0) << "199";
    QTest::newRow("price negative floor") << "listingprice"
                                          << "-2.5" << QVariant(-3.0) << "-3";
    QTest::newRow("price not a number") << "listingprice"
                                        << "call" << QVariant(0.0) << "";
    // Unlike price, commission keeps its fraction.
    QTest::newRow("commission keeps fraction") << "commission"
                                               << "6.5" << QVariant(6.5) << "6.5";
    QTest::newRow("commission 0 empty") << "commission"
                                        << "0" << QVariant(0.0) << "";
    QTest::newRow("birthday date") << "birthday"
                                   << " 3/7/1960 " << QVariant("1960-03-07") << "3/7/1960";
    QTest::newRow("birthday blanks no value") << "birthday"
                                              << "   " << QVariant() << "";
    // A two-digit year is stored and shown again with four digits.
    QTest::newRow("co-birthday two-digit year") << "co_birthday"
                                                << "12/1/62" << QVariant("1962-12-01") << "12/1/1962";
    QTest::newRow("expiry date") << "dateexpires"
                                 << "12/31/2025" << QVariant("2025-12-31") << "12/31/2025";
    QTest::newRow("month written out") << "datelisted"
                                       << "March 5, 2024" << QVariant("2024-03-05") << "3/5/2024";
    QTest::newRow("a date's time of day is not kept") << "datelastcontact"
                                                      << "3/5/2024 10:30 AM" << QVariant("2024-03-05") << "3/5/2024";
    // The MLS number is trimmed but not cut: all 60 characters survive.
    QTest::newRow("mls uncut") << "mls" << QString(60, u'7') + "  " << QVariant(QString(60, u'7')) << QString(60, u'7');
    // Multi-line boxes store line breaks as CR LF and show them as line feeds; outer blanks are
    // trimmed and inner empty lines are kept.
    QTest::newRow("legal lines in CR LF") << "legaldescription"
                                          << "Lot 4\nBlock 2  " << QVariant("Lot 4\r\nBlock 2") << "Lot 4\nBlock 2";
    QTest::newRow("notes keep inner line breaks")
        << "notes"
        << "  first\n\nthird" << QVariant("first\r\n\r\nthird") << "first\n\nthird";
    QTest::newRow("drop-down takes typed text") << "construction"
                                                << "Log cabin " << QVariant("Log cabin") << "Log cabin";
    // Trimmed, then cut to 50: 49 B's, a space and Co make 52 characters, the cut keeps the space,
    // and the box drops that space when shown.
    QTest::newRow("business name trimmed then cut")
        << "businessname"
        << "   " + QString(49, u'B') + " Co" << QVariant(QString(49, u'B') + " ") << QString(49, u'B');
    // Cut to 50, then trimmed: 49 A's, a space and Z lose the Z to the cut and the trailing space
    // to the trim.
    QTest::newRow("name cut then trimmed")
        << "first" << QString(49, u'A') + " Z" << QVariant(QString(49, u'A')) << QString(49, u'A');
    // An empty text unchecks include-in-printing, stored as 0.
    QTest::newRow("include in printing off") << "includeinprinting"
                                             << "" << QVariant(0) << "";
}

void tst_listings::fieldconversions()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);
    QFETCH(QString, shown);
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 3);
    w.settext(box, typed);
    // savelisting is called directly; comparestored and compareshownagain then check the table and
    // the box after the listing is shown again.
    QVERIFY(w.savelisting());
    comparestored(stored(folder, 3, box), expected);
    compareshownagain(w, box, shown);
}

void tst_listings::clearformleavesidandsearch()
{
    ProgramFolder folder;
    threelistings(folder);
    listings &w = form<listings>();
    openrow(w, 7);
    // The same date text goes into every box of the clear order, so that date boxes also hold a
    // value before clearform.
    for (const QString &name : listingrec::clearorder())
        w.settext(name, QStringLiteral("1/2/2025"));
    qobject_cast<QLineEdit *>(w.control(QStringLiteral("sname")))->setText(QStringLiteral("smi"));
    qobject_cast<QLineEdit *>(w.control(QStringLiteral("scity")))->setText(QStringLiteral("field"));
    // The drop-down's items must survive clearform; only its text is emptied.
    const int items = qobject_cast<QComboBox *>(w.box(QStringLiteral("construction")))->count();
    QVERIFY(items > 0);
    w.clearform();
    for (const QString &name : listingrec::clearorder())
        QVERIFY2(w.text(name).isEmpty(), qPrintable(name));
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("7"));
    QCOMPARE(qobject_cast<QLineEdit *>(w.control(QStringLiteral("sname")))->text(), QStringLiteral("smi"));
    QCOMPARE(qobject_cast<QLineEdit *>(w.control(QStringLiteral("scity")))->text(), QStringLiteral("field"));
    QCOMPARE(qobject_cast<QComboBox *>(w.box(QStringLiteral("construction")))->count(), items);
    // Every field of the record has its box, and rectoform fills each again.
    w.rectoform();
    QCOMPARE(w.text(QStringLiteral("first")), QStringLiteral("Ann"));
    for (const FieldBinding &field : listingrec::fields())
        QVERIFY2(w.box(field.field), qPrintable(field.field));
}

void tst_listings::nextcontactdatepassesthroughhidden()
{
    ProgramFolder folder;
    // Listing 4 has a next-contact date and a Flag, but that box and its button are hidden; the
    // date still shows and is written back unchanged.
    addlisting(folder, 4, QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("2025-01-10"),
               {{"datenextcontact", "2025-08-01"}, {"Flag", 11}});
    listings &w = form<listings>();
    w.show();
    openrow(w, 4);
    QVERIFY(!w.box(QStringLiteral("datenextcontact"))->isVisible());
    QVERIFY(!w.button(QStringLiteral("Command2"))->isVisible());
    QCOMPARE(w.text(QStringLiteral("datenextcontact")), QStringLiteral("8/1/2025"));
    // Two saves in a row show that the hidden box's value is read and stored the same way each
    // time, neither lost nor shifted.
    QVERIFY(w.savelisting());
    QVERIFY(w.savelisting());
    QCOMPARE(stored(folder, 4, "datenextcontact").toString(), QStringLiteral("2025-08-01"));
    // Saves never touch Flag.
    QCOMPARE(stored(folder, 4, "Flag").toInt(), 11);
}

void tst_listings::validation_data()
{
    // When several boxes are invalid the message names the first failing check; the rows fix the
    // order date listed, buyer birthday, co-buyer birthday, expiry, last contact.
    QTest::addColumn<QStringList>("boxes"); // box=text pairs over a valid listing
    QTest::addColumn<QString>("message");   // empty: passes

    QTest::newRow("valid") << QStringList{} << "";
    QTest::newRow("date listed empty wins over the others")
        << QStringList{"datelisted=", "birthday=2/30/1960", "datelastcontact="} << "Invalid Date Listed";
    QTest::newRow("date listed not a date") << QStringList{"datelisted=soon"} << "Invalid Date Listed";
    // The date must exist: February 30 fails, as do month 13 and day 32 in the rows below.
    QTest::newRow("birthday February 30") << QStringList{"birthday=2/30/1960"} << "Invalid Buyer Birthday";
    // A birthday of blanks counts as empty and passes, unlike date listed and last contact, which
    // are required.
    QTest::newRow("birthday of blanks passes") << QStringList{"birthday=   "} << "";
    QTest::newRow("co-birthday") << QStringList{"co_birthday=13/1/1960", "dateexpires=x"}
                                 << "Invalid Co-Buyer Birthday";
    QTest::newRow("expiry") << QStringList{"dateexpires=x", "datelastcontact="} << "Invalid Date Listing Expires";
    QTest::newRow("last contact required") << QStringList{"datelastcontact="} << "Invalid Date Last Contact";
    QTest::newRow("next contact") << QStringList{"datenextcontact=1/32/2025"} << "Invalid Date Next Contact";
    QTest::newRow("optional dates empty")
        << QStringList{"birthday=", "co_birthday=", "dateexpires=", "datenextcontact="} << "";
}

void tst_listings::validation()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    ProgramFolder folder;
    threelistings(folder);
    listings &w = form<listings>();
    // Listing 5 is valid as seeded, so only the boxes a row sets can fail the check.
    openrow(w, 5);
    checkvalidation(folder, w, boxes, message);
}

void tst_listings::savemessage()
{
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 7);
    checksaved(folder, w, "m_savelisting", "listingcity", "Fairfield", "Listing Saved");
    // A failing check is the only message; nothing is written; the typed values stay.
    checkfailedcheck(folder, w,
                     {"m_savelisting", "listingcity", "Springfield", "datelisted", "", "Invalid Date Listed"});
    // The failed check left the earlier saved city and the stored date listed in place.
    QCOMPARE(stored(folder, 7, "listingcity").toString(), QStringLiteral("Fairfield"));
    QCOMPARE(stored(folder, 7, "datelisted").toString(), QStringLiteral("2025-01-10"));

    // A listing removed behind the window's back is reported, not "saved".
    w.settext(QStringLiteral("datelisted"), QStringLiteral("1/10/2025"));
    // Deleting through the database file rather than the window leaves listing 7 on screen with no
    // row behind it.
    folder.sql(listingsdb, QStringLiteral("DELETE FROM \"table\" WHERE id = 7"));
    folder.dialogs().reset();
    trigger(w, "m_savelisting");
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Error: That Listing Does Not Exist")});
}

void tst_listings::failedcheckkeepsedits_data()
{
    // Each control that leaves the shown listing saves it first; a failed check must stop the move
    // and keep the typed name.
    QTest::addColumn<QString>("control");
    QTest::newRow("next") << "Command8";
    QTest::newRow("previous") << "Command7";
    QTest::newRow("first") << "Command6";
    QTest::newRow("last") << "Command9";
    QTest::newRow("close") << "Command5";
}

void tst_listings::failedcheckkeepsedits()
{
    QFETCH(QString, control);
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 3);
    checkfailedcheck(folder, w, {control, "first", "Carla", "datelisted", "", "Invalid Date Listed"});
    // The typed name never reached the table.
    QCOMPARE(stored(folder, 3, "first").toString(), QStringLiteral("Carl"));
}

void tst_listings::savewritesshownlistingafterlistmoved()
{
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 3);
    // Each save writes the listing whose id is on screen, wherever the shared recordset points.
    w.settext(QStringLiteral("notes"), QStringLiteral("call after six"));

    // Another window steps through the shared list, then replaces it with a list of its own.
    state().listings_rs.movelast();
    // The shared recordset now sits on listing 5, yet the note goes to 3 and 5 stays untouched.
    QVERIFY(w.savelisting());
    QCOMPARE(stored(folder, 3, "notes").toString(), QStringLiteral("call after six"));
    QCOMPARE(stored(folder, 5, "notes").toString(), QString());

    // Reopened on a view of listing 7 only, the shared recordset no longer holds the shown listing
    // at all.
    state().listings_rs.open(state().listings_db, View{QStringLiteral("SELECT * FROM \"table\" WHERE id = ?"), {7}});
    w.settext(QStringLiteral("notes"), QStringLiteral("second note"));
    trigger(w, "m_savelisting");
    QCOMPARE(stored(folder, 3, "notes").toString(), QStringLiteral("second note"));
    QCOMPARE(stored(folder, 7, "notes").toString(), QString());
    QCOMPARE(stored(folder, 7, "first").toString(), QStringLiteral("Ann"));

    // Navigation also starts from the listing on screen.
    state().listings_rs.open(state().listings_db, state().listings_sql);
    state().listings_rs.movelast();
    // Next from listing 3 is expected to land on 5, its successor in the default view.
    click(w, "Command8");
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("5"));
}

// A number stored by another program or an earlier version, negative or not a number, is shown as
// stored, so the save that the arrows run by themselves writes it back unchanged.
void tst_listings::storednumberssurvive_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("negative commission") << "commission" << QVariant(-1.5) << "-1.5";
    QTest::newRow("negative price") << "listingprice" << QVariant(-250000.0) << "-250000";
    QTest::newRow("refund in city taxes") << "citytaxes" << QVariant("-120.50") << "-120.50";
    QTest::newRow("text in square feet") << "squarefeet" << QVariant("approx") << "approx";
    QTest::newRow("zero price stays zero") << "listingprice" << QVariant(0.0) << "";
}

void tst_listings::storednumberssurvive()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    ProgramFolder folder;
    threelistings(folder);
    // Written straight into listing 7's column, so the window's conversions on save never shaped
    // the value.
    folder.sql(listingsdb, QStringLiteral("UPDATE \"table\" SET \"%1\" = ? WHERE id = 7").arg(field), {value});
    listings &w = form<listings>();
    w.show();
    openrow(w, 7);
    QCOMPARE(w.text(field), shown);
    w.button(QStringLiteral("Command8"))->click(); // next: saves the shown listing
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("3"));
    // Numeric values compare as doubles and text values as strings, matching how each was written.
    if (value.typeId() == QMetaType::Double)
        QCOMPARE(stored(folder, 7, field).toDouble(), value.toDouble());
    else
        QCOMPARE(stored(folder, 7, field).toString(), value.toString());
}

void tst_listings::navigation_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("to");
    // Against the default order 7, 3, 5: first and last go to the ends, previous and next move one
    // step and stop at the ends.
    QTest::newRow("first") << 5 << "Command6" << 7;
    QTest::newRow("previous") << 5 << "Command7" << 3;
    QTest::newRow("previous on first stays") << 7 << "Command7" << 7;
    QTest::newRow("next") << 7 << "Command8" << 3;
    QTest::newRow("next on last stays") << 5 << "Command8" << 5;
    QTest::newRow("last") << 7 << "Command9" << 5;
}

void tst_listings::navigation()
{
    QFETCH(int, from);
    QFETCH(QString, control);
    QFETCH(int, to);
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, from);
    // The move saves this edit, even when it stays on the same listing.
    w.settext(QStringLiteral("employer"), QStringLiteral("Mill"));
    folder.dialogs().reset();
    w.button(control)->click();
    QVERIFY(folder.dialogs().calls.isEmpty());
    QCOMPARE(w.text(QStringLiteral("id")), QString::number(to));
    QCOMPARE(stored(folder, from, "employer").toString(), QStringLiteral("Mill"));
    // After a real move the box shows the new listing, whose employer is empty; a stay keeps the
    // edit on screen.
    QCOMPARE(w.text(QStringLiteral("employer")), from == to ? QStringLiteral("Mill") : QString());
    QCOMPARE(state().listings_rs.key().toInt(), to);
}

void tst_listings::deletelisting()
{
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 3);

    // The first queued answer declines the confirmation, so the listing stays stored and shown in
    // record mode.
    folder.dialogs().answers.enqueue(false);
    trigger(w, "m_deletelisting");
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Are You Sure?: Delete Listing?")});
    QVERIFY(stored(folder, 3, "id").isValid());
    QVERIFY(!w.gridmode());
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("3"));

    // OK deletes the listing on screen, even with the shared list moved elsewhere.
    state().listings_rs.movefirst();
    folder.dialogs().answers.enqueue(true);
    trigger(w, "m_deletelisting");
    QVERIFY(!stored(folder, 3, "id").isValid());
    QVERIFY(stored(folder, 7, "id").isValid());
    QVERIFY(w.gridmode());
    // Back in grid mode with the header and the two remaining listings.
    QCOMPARE(w.grid().rows(), 3);
    QCOMPARE(gridrowof(w, 3), -1);
}

void tst_listings::contactstamp_data()
{
    // history is the contact history as stored with CR LF; picked is the date picker's answer, a
    // QDate or an empty string for leaving it; after is the history afterwards in CR LF.
    QTest::addColumn<QString>("history");
    QTest::addColumn<QVariant>("picked");
    QTest::addColumn<QString>("lastcontact");
    QTest::addColumn<QString>("after");

    // The stamp always starts on a new line, even in an empty history: a line break, the date, a
    // colon and a space.
    QTest::newRow("empty history") << "" << QVariant(QDate(2025, 6, 12)) << "6/12/2025"
                                   << "\r\n6/12/2025: ";
    QTest::newRow("blanks at the end removed") << "5/1/2025: called   " << QVariant(QDate(2025, 6, 12)) << "6/12/2025"
                                               << "5/1/2025: called\r\n6/12/2025: ";
    QTest::newRow("line break at the end stays") << "5/1/2025: called\r\n"
                                                 << QVariant(QDate(2025, 6, 12)) << "6/12/2025"
                                                 << "5/1/2025: called\r\n\r\n6/12/2025: ";
    // Leaving the picker still sets the last-contact date to today but adds no stamp, and even the
    // trailing blanks stay.
    QTest::newRow("picker left: today, history unchanged")
        << "5/1/2025: called  " << QVariant(QString()) << today() << "5/1/2025: called  ";
}

void tst_listings::contactstamp()
{
    QFETCH(QString, history);
    QFETCH(QVariant, picked);
    QFETCH(QString, lastcontact);
    QFETCH(QString, after);
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 3, true);
    auto *box = qobject_cast<QPlainTextEdit *>(w.box(QStringLiteral("contacthistory")));
    // The box holds line feeds, so the CR LF rows are converted on the way in and back again for
    // the comparison.
    box->setPlainText(QString(history).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    folder.dialogs().answers.enqueue(picked);
    click(w, "Command1");
    QCOMPARE(w.text(QStringLiteral("datelastcontact")), lastcontact);
    QCOMPARE(QString(box->toPlainText()).replace(u'\n', QStringLiteral("\r\n")), after);
    // Only after a stamp do the focus and the caret move to the end of the history, ready for the
    // note.
    if (picked.typeId() == QMetaType::QDate) {
        QVERIFY(box->hasFocus());
        QCOMPARE(box->textCursor().position(), box->toPlainText().size());
    }
    // Nothing is stored until a save.
    QCOMPARE(stored(folder, 3, "datelastcontact").toString(), QStringLiteral("2025-02-01"));
}

void tst_listings::datebuttons()
{
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 3);
    // Each date button asks the picker, answered here by the queued date, and writes the answer
    // into its box in m/d/yyyy form.
    const QList<QPair<const char *, const char *>> buttons{{"Command36", "birthday"},
                                                           {"Command37", "co_birthday"},
                                                           {"Command3", "datelisted"},
                                                           {"Command4", "dateexpires"}};
    for (const auto &[button, box] : buttons) {
        folder.dialogs().answers.enqueue(QDate(2024, 3, 15));
        click(w, button);
        QCOMPARE(w.text(QString::fromLatin1(box)), QStringLiteral("3/15/2024"));
    }
    // Setting Date Listed by its button does not touch the expiry date.
    QCOMPARE(w.text(QStringLiteral("dateexpires")), QStringLiteral("3/15/2024"));
    // The picker left without a date empties the box.
    folder.dialogs().answers.enqueue(QString());
    click(w, "Command36");
    QCOMPARE(w.text(QStringLiteral("birthday")), QString());
    // The stored birthday, empty as seeded, is untouched: the picker changes only the box.
    QVERIFY(stored(folder, 3, "birthday").isNull());
}

// Enter in the seller's city box over the shipped rows: a city found in many states keeps the state
// and zip the agent already typed.
void tst_listings::citylookupkeepstypedstate()
{
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 3, true);
    w.settext(QStringLiteral("city"), QStringLiteral("Springfield"));
    w.settext(QStringLiteral("state"), QStringLiteral("IL"));
    w.settext(QStringLiteral("zip"), QStringLiteral("62704"));
    w.box(QStringLiteral("city"))->setFocus();
    // Return in the city box runs the lookup; with state and zip already typed, all three stay as
    // they were, the focus moves on to the home phone and no dialog appears.
    QTest::keyClick(w.box(QStringLiteral("city")), Qt::Key_Return);
    QCOMPARE(
        (QStringList{w.text(QStringLiteral("city")), w.text(QStringLiteral("state")), w.text(QStringLiteral("zip"))}),
        (QStringList{QStringLiteral("Springfield"), QStringLiteral("IL"), QStringLiteral("62704")}));
    QCOMPARE(QApplication::focusWidget(), w.box(QStringLiteral("homephone")));
    QVERIFY(folder.dialogs().calls.isEmpty());
}

void tst_listings::expiryfromdatelisted_data()
{
    // Leaving the date-listed box sets the expiry 180 days later; the first row counts a leap day
    // and the second crosses into the next year, while text that is not a date, or no text, leaves
    // the expiry as it was.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expires");
    QTest::newRow("leap year") << "1/15/2024"
                               << "7/13/2024";
    QTest::newRow("across the year") << "9/1/2025"
                                     << "2/28/2026";
    QTest::newRow("month shortened") << "Jan 15, 2024"
                                     << "7/13/2024";
    QTest::newRow("not a date leaves it") << "someday"
                                          << "5/5/2025";
    QTest::newRow("empty leaves it") << ""
                                     << "5/5/2025";
}

void tst_listings::expiryfromdatelisted()
{
    QFETCH(QString, typed);
    QFETCH(QString, expires);
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 3, true);
    w.settext(QStringLiteral("dateexpires"), QStringLiteral("5/5/2025"));
    QWidget *listed = w.box(QStringLiteral("datelisted"));
    listed->setFocus();
    QVERIFY(listed->hasFocus());
    w.settext(QStringLiteral("datelisted"), typed);
    // Set while the box has the focus, nothing changes yet.
    QCOMPARE(w.text(QStringLiteral("dateexpires")), QStringLiteral("5/5/2025"));
    // Tab moves the focus out of the box, and that is when the expiry is worked out.
    QTest::keyClick(listed, Qt::Key_Tab);
    QVERIFY(!listed->hasFocus());
    QCOMPARE(w.text(QStringLiteral("dateexpires")), expires);
}

void tst_listings::leavingandreopening()
{
    ProgramFolder folder;
    threelistings(folder);
    // A view of listing 5 alone, so the rows left in the grid tell which view the window loaded.
    const View onlyfive{QStringLiteral("SELECT * FROM \"table\" WHERE id = ?"), {5}};

    // E&XIT hides the window; it comes back as it was, without a load.
    {
        listings &w = form<listings>();
        w.show();
        // The title and view are changed by hand to show that a hidden window keeps both.
        w.setWindowTitle(QStringLiteral("This Month's Listings"));
        w.setview(onlyfive);
        trigger(w, "m_exit");
        QVERIFY(!w.isVisible());
        QCOMPARE(loadedform<listings>(), &w);
        // form returns the same hidden window, and show brings it back with one listing and the
        // changed title.
        form<listings>().show();
        QCOMPARE(w.windowTitle(), QStringLiteral("This Month's Listings"));
        QCOMPARE(w.grid().rows(), 2);
        // Not offered in record mode.
        openrow(w, 5);
        // In record mode m_exit does nothing and the window stays shown.
        trigger(w, "m_exit");
        QVERIFY(w.isVisible());
        click(w, "Command5");
    }
    // EXIT unloads it; the next use loads the same view under the design caption.
    {
        listings &w = form<listings>();
        // Command10 unloads the window at once; the reloaded one has its design title back but
        // keeps the view stored in the shared state.
        click(w, "Command10");
        QVERIFY(!loadedform<listings>());
        flushdeletes();
        listings &again = form<listings>();
        QCOMPARE(again.windowTitle(), QStringLiteral("Current Listings"));
        QCOMPARE(state().listings_sql, onlyfive);
        QCOMPARE(again.grid().rows(), 2);
        QCOMPARE(again.grid().textmatrix(1, 0), QStringLiteral("5"));
        QVERIFY(again.gridmode());
    }
    // The close box in record mode unloads it and drops the edits.
    {
        listings &w = form<listings>();
        w.show();
        openrow(w, 5);
        w.settext(QStringLiteral("first"), QStringLiteral("Dorothy"));
        // Closing in record mode does not save: the typed first name never reaches the table.
        w.close();
        QVERIFY(!loadedform<listings>());
        flushdeletes();
        QCOMPARE(stored(folder, 5, "first").toString(), QStringLiteral("Dora"));
        listings &again = form<listings>();
        QCOMPARE(again.windowTitle(), QStringLiteral("Current Listings"));
        QCOMPARE(state().listings_sql, onlyfive);
        QVERIFY(again.gridmode());
    }
}

void tst_listings::mainwindowopensit()
{
    ProgramFolder folder;
    threelistings(folder);
    Form1 &main = form<Form1>();
    // Command9 on the main window loads and shows the listings window with the header and three
    // listings.
    main.Command9->click();
    listings *w = loadedform<listings>();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->grid().rows(), 4);
    // A second press shows the same window as it was.
    w->setWindowTitle(QStringLiteral("Year-to-Date Listings"));
    // Hidden by m_exit, the same window is shown again by a second press and keeps its changed
    // title.
    trigger(*w, "m_exit");
    main.Command9->click();
    QCOMPARE(loadedform<listings>(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Year-to-Date Listings"));
}

void tst_listings::searchforlistingunloads()
{
    ProgramFolder folder;
    listings &w = form<listings>();
    w.show();
    // m_searchlisting unloads the listings window rather than hiding it.
    trigger(w, "m_searchlisting");
    QVERIFY(!loadedform<listings>());
    flushdeletes();
}

void tst_listings::picklists()
{
    ProgramFolder folder;
    // With garage.txt removed its drop-down has no items.
    QFile::remove(folder.datapath(QStringLiteral("garage.txt")));
    {
        QFile file(folder.datapath(QStringLiteral("basement.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A CR LF file with a blank line and a quoted item holding a comma: the blank line is
        // skipped and the quotes are dropped, leaving three items.
        file.write("Full\r\n\r\n\"Partial, finished\"\r\nCrawl\r\n");
    }
    listings &w = form<listings>();
    auto items = [&w](const char *name) {
        QStringList out;
        auto *combo = qobject_cast<QComboBox *>(w.box(QString::fromLatin1(name)));
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    };
    QCOMPARE(items("basement"), (QStringList{"Full", "Partial, finished", "Crawl"}));
    // The lists match readpicklist over the shipped files, so the window fills each box from its
    // file by the same rules.
    QCOMPARE(items("construction"), readpicklist(folder.datapath(QStringLiteral("construction.txt"))));
    QVERIFY(!items("construction").isEmpty());
    QCOMPARE(items("listingsource"), readpicklist(folder.datapath(QStringLiteral("listingsource.txt"))));
    // A missing file leaves its list empty; the box still takes typed text.
    QVERIFY(items("garage").isEmpty());
    // Filling the list does not put an item into the text; the box starts empty.
    QCOMPARE(w.text(QStringLiteral("basement")), QString());
}

void tst_listings::unreadablepicklistisnamed_data()
{
    // Rows cover each kind of non-file the helper can put at the pick list's path, a file too
    // large to read, and a link the system cannot follow for lack of permission.
    QTest::addColumn<QString>("kind"); // a kind of non-file, or "too large"
    for (const QString &kind : test::nonfilekinds())
        QTest::newRow(qPrintable(kind)) << kind;
    QTest::newRow("too large") << "too large";
    // The system will not say whether it is there: never taken for a missing list.
    QTest::newRow("link into a folder that cannot be entered") << "closed folder";
}

// A pick list that is there but cannot be read is named once as the window loads; its box stays
// empty and takes typed text, and the other lists and the grid fill as always.
void tst_listings::unreadablepicklistisnamed()
{
    QFETCH(QString, kind);
    ProgramFolder folder;
    threelistings(folder);
    const QString garage = folder.datapath(QStringLiteral("garage.txt"));
    // Removes the shipped garage list so each kind can be put at its path.
    QVERIFY(QFile::remove(garage));
    const QString closed = folder.path() + QStringLiteral("/closed");
    // user is set only in the closed-folder case; the guard drops it first, then gives the folder
    // back its owner permissions, so the folder stays reachable however the test ends.
    std::optional<test::OrdinaryUser> user;
    const auto reopen = qScopeGuard([&] {
        user.reset();
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    if (kind == QLatin1String("closed folder")) {
        QVERIFY(QDir().mkdir(closed));
        QVERIFY(QFile(closed + QStringLiteral("/garage.txt")).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(closed + QStringLiteral("/garage.txt"), garage));
        user.emplace(folder.path());
        user->leaveasanother(closed, 0);
    } else if (kind == QLatin1String("too large")) {
        QFile file(garage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte past 1 MiB, 1,048,577 bytes, which counts as too large.
        QVERIFY(file.write(QByteArray((1 << 20) + 1, 'a')) > 0);
    } else {
        QVERIFY(test::makenonfile(garage, kind));
    }
    folder.dialogs().reset();
    listings &w = form<listings>();
    // The load names the garage list in exactly one Error dialog.
    QCOMPARE(folder.dialogs().calls.size(), 1);
    const auto &error = folder.dialogs().calls.first();
    QCOMPARE(error.title, QStringLiteral("Error"));
    QVERIFY2(error.text.startsWith(QStringLiteral("Cannot read %1: ").arg(garage)), qPrintable(error.text));
    // For the closed folder the reason given is the system's permission error.
    if (kind == QLatin1String("closed folder"))
        QCOMPARE(error.text, QStringLiteral("Cannot read %1: Permission denied.").arg(garage));
    auto *box = qobject_cast<QComboBox *>(w.box(QStringLiteral("garage")));
    QCOMPARE(box->count(), 0);
    QVERIFY(qobject_cast<QComboBox *>(w.box(QStringLiteral("construction")))->count() > 0);
    // The grid still fills with all three listings in view order.
    QCOMPARE(test::gridnumbers(w), (QList<int>{7, 3, 5}));
    w.show();
    // Showing the window does not repeat the message.
    QCOMPARE(folder.dialogs().calls.size(), 1);
    // The box with no items still takes typed text.
    box->setEditText(QStringLiteral("Carport"));
    QCOMPARE(w.text(QStringLiteral("garage")), QStringLiteral("Carport"));
}

void tst_listings::newrecordflag()
{
    ProgramFolder folder;
    threelistings(folder);
    listings &w = form<listings>();
    w.show();

    // Closing the new listing consumes the flag.
    trigger(w, "m_newlisting");
    QVERIFY(state().listings_newrecord);
    QVERIFY(w.isnewrecordshown());
    click(w, "Command5");
    QVERIFY(!state().listings_newrecord);

    // A listing that fails its check is not closed, and stays new.
    trigger(w, "m_newlisting");
    // An empty last-contact date makes the check fail, so Command5 neither closes the listing nor
    // clears the flag.
    w.settext(QStringLiteral("datelastcontact"), QString());
    click(w, "Command5");
    QVERIFY(state().listings_newrecord);
    QVERIFY(!w.gridmode());
    w.settext(QStringLiteral("datelastcontact"), today());

    // Deleting the new listing forgets it.
    folder.dialogs().answers.enqueue(true);
    trigger(w, "m_deletelisting");
    QVERIFY(!state().listings_newrecord);

    // Another listing shown in its place is not the new one.
    trigger(w, "m_newlisting");
    QVERIFY(state().listings_newrecord);
    // Showing listing 7 by the one-listing sequence replaces the new listing on screen; going back
    // from it leaves the flag set, since that listing was not the new one.
    w.cleargrid();
    state().listings_sql = View{QStringLiteral("SELECT * FROM \"table\" WHERE id = ?"), {7}};
    state().listings_rs.open(state().listings_db, state().listings_sql);
    w.creategrid();
    w.clickgrid();
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("7"));
    QVERIFY(!w.isnewrecordshown());
    click(w, "Command5");
    QVERIFY(state().listings_newrecord);

    // Unloading the window forgets it.
    click(w, "Command10");
    QVERIFY(!state().listings_newrecord);
    flushdeletes();
}

void tst_listings::selectsonfocus()
{
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 7, true);
    w.settext(QStringLiteral("notes"), QStringLiteral("a note"));
    w.settext(QStringLiteral("construction"), QStringLiteral("Brick"));
    // Returns the selected text of a box after it takes the focus by Tab, reading a line edit, an
    // editable drop-down's line edit or a plain text box's cursor.
    auto focus = [&w](const char *name) {
        QWidget *box = w.box(QString::fromLatin1(name));
        box->setFocus(Qt::TabFocusReason);
        // Two rounds of events, so anything queued while the first round runs is also handled
        // before the selection is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (auto *line = qobject_cast<QLineEdit *>(box))
            return line->selectedText();
        if (auto *combo = qobject_cast<QComboBox *>(box))
            return combo->lineEdit()->selectedText();
        return qobject_cast<QPlainTextEdit *>(box)->textCursor().selectedText();
    };
    // Line boxes and the editable drop-down select all their text, while the notes box gets the
    // caret with nothing selected.
    QCOMPARE(focus("first"), QStringLiteral("Ann"));
    QCOMPARE(focus("datelisted"), QStringLiteral("1/10/2025"));
    QCOMPARE(focus("construction"), QStringLiteral("Brick"));
    QCOMPARE(focus("notes"), QString());
}

// Exactly the boxes of the select-all list select their text; the hidden next-contact box cannot
// get the focus, and the quick-search boxes, notes, history and MLS number keep the caret.
void tst_listings::selectingboxes()
{
    ProgramFolder folder;
    threelistings(folder);
    listings &w = form<listings>();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // In grid mode the quick-search boxes keep the caret.
    const QStringList ingrid = test::boxesselectingonfocus(&w);
    QVERIFY(!ingrid.contains("sname") && !ingrid.contains("scity"));
    openrow(w, 7);
    QStringList expected{"first",        "middle",       "last",         "co_first",
                         "co_middle",    "co_last",      "businessname", "address",
                         "city",         "state",        "zip",          "homephone",
                         "workphone",    "cellphone",    "fax",          "employer",
                         "birthday",     "co_birthday",  "email",        "listingaddress",
                         "listingcity",  "listingstate", "listingzip",   "legaldescription",
                         "subdivision",  "yearbuilt",    "squarefeet",   "rooms",
                         "bedrooms",     "bathrooms",    "citytaxes",    "countytaxes",
                         "lotx",         "loty",         "acres",        "datelisted",
                         "dateexpires",  "listingprice", "commission",   "datelastcontact",
                         "construction", "basement",     "garage",       "listingsource"};
    // The helper's list is compared in sorted order, so the expected names are sorted to match.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(test::boxesselectingonfocus(&w), expected);
}

// Every way out of the window brings the main window to the front.
void tst_listings::leavingbringsmainwindow_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("recordmode");
    QTest::newRow("EXIT button") << "Command10" << false;
    QTest::newRow("E&XIT menu") << "m_exit" << false;
    QTest::newRow("Search for Listing") << "m_searchlisting" << false;
    QTest::newRow("close box, grid mode") << "close" << false;
    QTest::newRow("close box, record mode") << "close" << true;
}

void tst_listings::leavingbringsmainwindow()
{
    QFETCH(QString, way);
    QFETCH(bool, recordmode);
    ProgramFolder folder;
    threelistings(folder);
    Form1 &main = form<Form1>();
    main.Command9->click();
    // QPointer turns null once the window is deleted, so the later check works whether the way out
    // hides the window or unloads it.
    QPointer<listings> w = loadedform<listings>();
    QVERIFY(w && w->isVisible());
    if (recordmode)
        openrow(*w, 5);
    // The main window is hidden first, so seeing it again shows that leaving brought it back.
    main.hide();
    use(*w, way);
    QVERIFY(main.isVisible());
    QVERIFY(!w || !w->isVisible());
    flushdeletes();
}

void tst_listings::taborder_data()
{
    // Each row names a box and the box Tab must reach next in record mode.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("seller names") << "last"
                                  << "co_first";
    QTest::newRow("co-names to business") << "co_last"
                                          << "businessname";
    QTest::newRow("email to notes") << "email"
                                    << "notes";
    QTest::newRow("notes to the property") << "notes"
                                           << "listingaddress";
    QTest::newRow("legal to subdivision") << "legaldescription"
                                          << "subdivision";
    QTest::newRow("acres to date listed") << "acres"
                                          << "datelisted";
    QTest::newRow("expiry right after date listed") << "datelisted"
                                                    << "dateexpires";
    QTest::newRow("mls to last contact") << "mls"
                                         << "datelastcontact";
    // The hidden next-contact box is skipped between last contact and history.
    QTest::newRow("hidden next contact skipped") << "datelastcontact"
                                                 << "contacthistory";
    QTest::newRow("history to include") << "contacthistory"
                                        << "includeinprinting";
}

void tst_listings::taborder()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    ProgramFolder folder;
    listings &w = threelistingsshownon(folder, 3, true);
    QWidget *start = w.box(from);
    start->setFocus(Qt::TabFocusReason);
    QVERIFY(start->hasFocus());
    // Tab goes to whatever holds the focus, which may be a child of the start box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *target = w.box(to);
    QWidget *focused = QApplication::focusWidget();
    // The focus may land on a child of the target, such as a drop-down's line edit, so the target
    // as its parent also counts.
    QVERIFY2(focused == target || (focused && focused->parentWidget() == target),
             qPrintable(focused ? focused->objectName() : QStringLiteral("nothing")));
}

void tst_listings::renders()
{
    // The window in both modes, for looking at.
    ProgramFolder folder;
    threelistings(folder);
    addlisting(folder, 8, QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("2025-04-02"),
               {{"co_first", "Bob"},
                {"co_last", "Jones"},
                {"listingaddress", "12 Elm Street"},
                {"listingcity", "Springfield"},
                {"listingprice", 189900.0},
                {"dateexpires", "2025-09-29"}});
    listings &w = form<listings>();
    w.show();
    // Grabs the grid, then the record view of listing 8, into PNG files in the system temporary
    // folder; the only check is that each file was written.
    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("listings-grid.png"))));
    openrow(w, 8);
    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("listings-record.png"))));
}

// Expands to a main that creates the application and runs every test slot.
QTEST_MAIN(tst_listings)
#include "tst_listings.moc"
