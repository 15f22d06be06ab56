// The listing window's views, flag passes, quick search and city look-up, driven through its menu
// items, boxes and keys.

#include "core/recordwindow/flagpass.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/ui/zipcode.h"
#include "listings/listings.h"
#include "listings/listingsearch.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordwindowkit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace keldo;
using keldo::test::ProgramFolder;

namespace {

// Adds one listing through test::addrecord with the first name "A" and a fixed last-contact date.
// The birthday defaults to a null value, and the listed date defaults to 2025-06-01, so only tests
// that depend on dates pass either one.
void addlisting(const ProgramFolder &folder, int id, const QString &last, const QString &city,
                const QVariant &birthday = QVariant(), const QString &datelisted = QStringLiteral("2025-06-01"))
{
    test::addrecord(folder, customerkind::listing,
                    {{"id", id},
                     {"first", "A"},
                     {"last", last},
                     {"city", city},
                     {"birthday", birthday},
                     {"datelisted", datelisted},
                     {"datelastcontact", "2025-06-01"}});
}

// Looks a box up by object name anywhere under the window. The result is nullptr when no QLineEdit
// has that name.
QLineEdit *lineedit(const listings &window, const QString &name)
{
    return window.findChild<QLineEdit *>(name);
}

} // namespace

// Each private slot is a Qt Test function. A slot ending in _data supplies the rows that the slot
// of the same name fetches with QFETCH.
class tst_listingwindowviews : public QObject {
    Q_OBJECT

private slots:
    void quicksearchmenu()
    {
        ProgramFolder folder;
        listings &window = form<listings>();
        // The menu is looked up by object name, and QVERIFY stops the test before the loop could
        // dereference a null menu.
        QMenu *menu = window.menu("m_quicksearch");
        QVERIFY(menu);
        QStringList items;
        // Each item becomes "objectName=text", so one ordered comparison checks names, captions
        // (with their "&" mnemonics) and menu order together.
        for (const QAction *action : menu->actions())
            items << action->objectName() + u'=' + action->text();
        QCOMPARE(items, (QStringList{"m_thismonth=This Month", "m_lastmonth=Last Month", "m_yeartodate=Year to Date",
                                     "m_alllistings=All Listings", "m_expiringlistings=&Expiring Listings",
                                     "m_birthdays=&Birthdays", "m_customerstocontact=&Customers to Contact"}));
    }

    // A menu item sets the caption and shows its view; the view survives the return to the grid.
    void dateviewfrommenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<int>>("ids");
        // With the clock at 2025-06-16 and listings dated 05-31, 06-01, 06-16 and 06-17: this
        // month is 2, 3, 4 (June, including the 17th); last month is 1 (May); year to date is 1,
        // 2, 3 (the 17th is still ahead); all is 1 to 4.
        QTest::newRow("this month") << "m_thismonth"
                                    << "This Month's Listings" << QList<int>{2, 3, 4};
        QTest::newRow("last month") << "m_lastmonth"
                                    << "Last Month's Listings" << QList<int>{1};
        QTest::newRow("year to date") << "m_yeartodate"
                                      << "Year-to-Date Listings" << QList<int>{1, 2, 3};
        QTest::newRow("all") << "m_alllistings"
                             << "All Listings" << QList<int>{1, 2, 3, 4};
    }
    void dateviewfrommenu()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QList<int>, ids);
        // The date-time given to the folder is the "now" the date views measure from, and the
        // expected ids in every data row depend on it.
        ProgramFolder folder(true, QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
        addlisting(folder, 1, "Able", "", {}, "2025-05-31");
        addlisting(folder, 2, "Baker", "", {}, "2025-06-01");
        addlisting(folder, 3, "Cole", "", {}, "2025-06-16");
        addlisting(folder, 4, "Dunn", "", {}, "2025-06-17");
        listings &window = form<listings>();
        window.action(item)->trigger();
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(test::gridnumbers(window), ids);
        QVERIFY(folder.dialogs().calls.isEmpty());
        // Returning to the grid reruns the current view, so getting the same ids again shows the
        // menu item's view was kept.
        window.gobacktogrid();
        QCOMPARE(test::gridnumbers(window), ids);
    }

    // None found: the message, then the previous view under the pass's caption.
    void flagpassnonefound()
    {
        ProgramFolder folder(true, QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
        // Neither birthday falls near the fixed date of June 16, so the birthday pass finds
        // nothing.
        addlisting(folder, 1, "Able", "", "1970-01-01");
        addlisting(folder, 2, "Baker", "", "1970-12-01");
        listings &window = form<listings>();
        window.action("m_alllistings")->trigger();
        // The stored view is captured after All Listings so the test can check that a pass which
        // finds nothing leaves it untouched.
        const View previous = state().listings_sql;
        window.action("m_birthdays")->trigger();
        QCOMPARE(window.windowTitle(), QString("Customers with Birthdays"));
        QCOMPARE(folder.dialogs().texts(), QStringList{"Message: No Birthdays"});
        QCOMPARE(state().listings_sql, previous);
        // Both listings remain because the grid still runs the All Listings view captured above.
        QCOMPARE(test::gridnumbers(window), (QList<int>{1, 2}));
    }

    // No listing has an expiry date: only the caption changes; no message; the grid stays.
    void expiringwithoutexpirydates()
    {
        ProgramFolder folder;
        addlisting(folder, 1, "Able", "");
        listings &window = form<listings>();
        window.action("m_alllistings")->trigger();
        window.action("m_expiringlistings")->trigger();
        // The caption is pinned as the window sets it, even though it differs from the menu text.
        QCOMPARE(window.windowTitle(), QString("Expiring Leases"));
        QVERIFY(folder.dialogs().calls.isEmpty());
        QCOMPARE(test::gridnumbers(window), QList<int>{1});
    }

    // A listing created while the birthday view is current carries Flag 100 and is listed when the
    // window returns to the grid; the next pass clears it again.
    void newlistingunderflagview()
    {
        ProgramFolder folder(true, QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
        // Only the June 18 birthday, two days after the fixed date, is found; the January one is
        // not.
        addlisting(folder, 1, "Able", "", "1970-06-18");
        addlisting(folder, 2, "Baker", "", "1970-01-01");
        // The preference is set before the window is made and the pass runs, so the pass reads
        // this value.
        state().prefs.p_bdayschedule = 0;
        listings &window = form<listings>();
        window.action("m_birthdays")->trigger();
        QCOMPARE(test::gridnumbers(window), QList<int>{1});
        // Creating a listing switches the window to that record, and shownid reports its id. The
        // id must exceed 2 because ids 1 and 2 are already taken.
        window.m_newlisting_Click();
        const int newid = window.shownid();
        QVERIFY(newid > 2);
        // Command5 is the Close step that returns the window to the grid.
        window.Command5_Click();
        QCOMPARE(test::gridnumbers(window), (QList<int>{newid, 1})); // no name yet: first by last name
        window.action("m_birthdays")->trigger();
        QCOMPARE(test::gridnumbers(window), QList<int>{1});
        // The stored flag is read straight from the file, to confirm that the second pass reset it
        // rather than just hiding the row.
        QCOMPARE(folder.sqlvalue("listings.mdb", "SELECT Flag FROM \"table\" WHERE id = ?", {newid}).toInt(), 0);
    }

    // Enter in either box or the button searches; the search and its texts stay the view, so the
    // return to the grid after Close runs it again, with listings added since.
    void quicksearch_data()
    {
        // The column holds either the button's object name or the object name of the box that
        // receives Return.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("button") << "Command11";
        QTest::newRow("enter in name") << "sname";
        QTest::newRow("enter in city") << "scity";
    }
    void quicksearch()
    {
        QFETCH(QString, trigger);
        ProgramFolder folder;
        addlisting(folder, 1, "Smith", "Springfield");
        addlisting(folder, 2, "Goldsmith", "Fairfield");
        addlisting(folder, 3, "O'Brien", "Springfield");
        addlisting(folder, 4, "Smithers", "Detroit");
        listings &window = form<listings>();
        const QString caption = window.windowTitle();
        // Here is how {2, 1} arises: both texts are trimmed and compared without case as a
        // substring. " smi" hits Smith, Goldsmith and Smithers, and "FIELD " hits Springfield and
        // Fairfield. Only 1 and 2 pass both tests, and Goldsmith sorts before Smith.
        lineedit(window, "sname")->setText(" smi");
        lineedit(window, "scity")->setText("FIELD ");
        if (trigger == "Command11")
            window.button(trigger)->click();
        else
            QTest::keyClick(lineedit(window, trigger), Qt::Key_Return);
        QCOMPARE(test::gridnumbers(window), (QList<int>{2, 1}));
        // A quick search keeps the caption the window already had.
        QCOMPARE(window.windowTitle(), caption);
        QVERIFY(folder.dialogs().calls.isEmpty());

        // Blacksmith in Plainfield matches the stored search. The new name-box text must be
        // ignored, because the rerun uses the texts saved with the search, not the boxes.
        addlisting(folder, 5, "Blacksmith", "Plainfield");
        lineedit(window, "sname")->setText("changed, not searched");
        window.grid().clickrow(1);
        // Clicking a row opens that record and leaves grid mode, so Close is a real return to the
        // grid.
        QVERIFY(!window.gridmode());
        window.Command5_Click();
        // The rerun finds Blacksmith, Goldsmith and Smith, in last-name order: 5, 2, 1.
        QCOMPARE(test::gridnumbers(window), (QList<int>{5, 2, 1}));
    }

    // Typed text is a pattern: "*" any run, "?" one character, "#" one digit, "[...]" one character of
    // (or, with "!", not of) a list or range; "%" and "_" are plain characters, and so is a "[" left
    // open. Letter case is ignored for every letter. The text is a bound value: quotes are characters.
    void quicksearchpatterns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("ids"); // in the view's order (last name); {0}: the one blank row
        QTest::newRow("star") << "Sm*h" << QList<int>{1, 2};
        // Last-name order ignores letter case and places "100% Realty", then "[Bracket", before
        // the letters: 4, 9, 5, 6, 8, 7, 3, 1, 2.
        QTest::newRow("star alone: every listing") << "*" << QList<int>{4, 9, 5, 6, 8, 7, 3, 1, 2};
        QTest::newRow("empty: every listing") << "" << QList<int>{4, 9, 5, 6, 8, 7, 3, 1, 2};
        QTest::newRow("question mark") << "sm?th" << QList<int>{1, 2};
        // "?" must consume one character, and no name continues past "Smith".
        QTest::newRow("question mark needs a character") << "smith?" << QList<int>{0};
        // Only "100% Realty" and "Jones3" contain a digit.
        QTest::newRow("digit") << "#" << QList<int>{4, 8};
        QTest::newRow("digit is not a letter") << "Jone#" << QList<int>{0};
        QTest::newRow("list") << "SM[iy]TH" << QList<int>{1, 2};
        QTest::newRow("range") << "sm[a-j]th" << QList<int>{1};
        QTest::newRow("range typed in capitals") << "sm[A-J]th" << QList<int>{1};
        QTest::newRow("not in list") << "sm[!i]th" << QList<int>{2};
        QTest::newRow("star inside a list is a character") << "[*]" << QList<int>{0};
        QTest::newRow("percent is a character") << "%" << QList<int>{4};
        // Only the literal "a_b" matches. "axb" is excluded, which shows the underscore matches
        // only itself.
        QTest::newRow("underscore is a character") << "a_b" << QList<int>{5};
        QTest::newRow("apostrophe") << "O'Brien" << QList<int>{3};
        // The whole string is matched as text and finds nothing. The later search window on the
        // same file still works.
        QTest::newRow("quote and semicolon change nothing") << "x'); DROP TABLE \"table\"; --" << QList<int>{0};
        // With no closing "]", the "[" is literal and matches "[Bracket" regardless of case.
        QTest::newRow("unclosed bracket is a character") << "[br" << QList<int>{9};
        QTest::newRow("case beyond ASCII") << "müller" << QList<int>{7};
        QTest::newRow("case beyond ASCII in a list") << "m[ü]LLER" << QList<int>{7};
        QTest::newRow("nothing matches") << "Zz" << QList<int>{0};
    }
    void quicksearchpatterns()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, ids);
        ProgramFolder folder;
        addlisting(folder, 1, "Smith", "Springfield");
        addlisting(folder, 2, "Smyth", "Fairfield");
        addlisting(folder, 3, "O'Brien", "Springfield");
        addlisting(folder, 4, "100% Realty", "");
        addlisting(folder, 5, "a_b", "");
        addlisting(folder, 6, "axb", "");
        addlisting(folder, 7, "MÜLLER", "");
        addlisting(folder, 8, "Jones3", "");
        addlisting(folder, 9, "[Bracket", "");
        listings &window = form<listings>();
        // Only the name box is set. An empty city box matches listings whose city is blank as
        // well.
        lineedit(window, "sname")->setText(name);
        window.button("Command11")->click();
        QCOMPARE(test::gridnumbers(window), ids);
        QVERIFY(folder.dialogs().calls.isEmpty());

        // The search window matches its text boxes the same way.
        listingsearch &search = form<listingsearch>();
        search.findChild<QLineEdit *>("last")->setText(name);
        search.button("Command9")->click();
        // The data row {0} stands for the single blank row, so it counts as no listings found for
        // the search window's message.
        const int found = ids == QList<int>{0} ? 0 : int(ids.size());
        QCOMPARE(folder.dialogs().texts(), QStringList{found ? QString("Search Results: %1 Records Found").arg(found)
                                                             : QString("Search Results: No Listings Found")});
    }

    // The city look-up matches the typed pattern at the start of the city.
    void citylookuppatterns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("city"); // empty: not found, the new zip code is offered
        // Both Springfield and Springdale begin with "spring". The row pins Springfield as the one
        // the look-up fills in.
        QTest::newRow("prefix") << "SPRING"
                                << "Springfield";
        QTest::newRow("star inside") << "spr*dale"
                                     << "Springdale";
        QTest::newRow("question mark") << "?est"
                                       << "West Spring";
        // "field" occurs only inside "Springfield", and the look-up tests only the start of the
        // city, so this is a miss.
        QTest::newRow("only at the start") << "field"
                                           << "";
        // "w" matches the capital W that starts West Spring, because case is ignored inside a list
        // too.
        QTest::newRow("list") << "[uvw]"
                              << "West Spring";
        QTest::newRow("percent is a character") << "%"
                                                << "";
        QTest::newRow("underscore is a character") << "_"
                                                   << "";
    }
    void citylookuppatterns()
    {
        QFETCH(QString, typed);
        QFETCH(QString, city);
        ProgramFolder folder;
        // The table is emptied first, so only these three cities can match.
        folder.sql("zipcodes.mdb", "DELETE FROM \"table\"");
        folder.sql("zipcodes.mdb", "INSERT INTO \"table\" (z_city, z_state, z_zip) VALUES "
                                   "('Springfield', 'IL', '62701'), ('Springdale', 'AR', '72762'), "
                                   "('West Spring', 'IL', '62702')");
        listings &window = form<listings>();
        window.showformbuttons();
        lineedit(window, "city")->setText(typed);
        // The answer is queued before Enter, so any "enter new zip code" question on a miss is
        // answered with Cancel.
        folder.dialogs().answers.enqueue(false);
        QTest::keyClick(lineedit(window, "city"), Qt::Key_Return);
        // On a miss the typed text stays in the box; on a hit it is replaced by the table's city.
        QCOMPARE(lineedit(window, "city")->text(), city.isEmpty() ? typed : city);
        QCOMPARE(folder.dialogs().texts(),
                 city.isEmpty() ? QStringList{"Are You Sure?: Enter New Zip Code?"} : QStringList{});
    }

    // Enter in the seller's city box completes it from the zip-code table.
    void citylookuphit()
    {
        ProgramFolder folder;
        folder.sql("zipcodes.mdb", "DELETE FROM \"table\"");
        folder.sql("zipcodes.mdb", "INSERT INTO \"table\" (z_city, z_state, z_zip) VALUES "
                                   "('Springfield ', ' IL', '62701'), ('Springdale', 'AR', '72762')");
        listings &window = form<listings>();
        // The window is shown so that focus is really given and moved, which the focusWidget check
        // needs.
        window.show();
        window.showformbuttons();
        QLineEdit *city = lineedit(window, "city");
        city->setFocus();
        city->setText("spring");
        QTest::keyClick(city, Qt::Key_Return);
        QCOMPARE(city->text(), QString("Springfield"));
        QCOMPARE(lineedit(window, "state")->text(), QString("IL"));
        QCOMPARE(lineedit(window, "zip")->text(), QString("62701"));
        // After filling city, state and zip, the look-up moves focus on to the home phone box.
        QCOMPARE(window.focusWidget(), lineedit(window, "homephone"));
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    void citylookupmiss_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("OK opens the zip-code window") << true;
        QTest::newRow("Cancel leaves everything") << false;
    }
    void citylookupmiss()
    {
        QFETCH(bool, answer);
        ProgramFolder folder;
        listings &window = form<listings>();
        window.showformbuttons();
        lineedit(window, "city")->setText("Nowhere");
        lineedit(window, "state")->setText("MI");
        // This queued answer is used by the "Are You Sure?" question that the miss raises.
        folder.dialogs().answers.enqueue(answer);
        QTest::keyClick(lineedit(window, "city"), Qt::Key_Return);
        QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Enter New Zip Code?"});
        QCOMPARE(lineedit(window, "city")->text(), QString("Nowhere"));
        QCOMPARE(lineedit(window, "state")->text(), QString("MI"));
        // loadedform gives nullptr when no zip-code window was made, so the check holds only if
        // Cancel made none and OK made one that is visible.
        zipcode *zip = loadedform<zipcode>();
        QCOMPARE(zip && zip->isVisible(), answer);
    }
};

// The Q_OBJECT class is defined in this .cpp file, so the moc output included below is needed for
// it to build.
QTEST_MAIN(tst_listingwindowviews)
#include "tst_listingwindowviews.moc"
