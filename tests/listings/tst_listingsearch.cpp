// The listing search window: its boxes, Search into the listing window's view, Clear Form, the date
// buttons and EXIT.

#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "listings/listings.h"
#include "listings/listingsearch.h"
#include "support/datereadings.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordwindowkit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace keldo;
using keldo::test::ProgramFolder;

namespace {

// Adds one listing with the first name fixed to "A". An empty datelisted is stored as a null
// QVariant rather than an empty string, so that listing has no listing date. Price defaults to 0.
void addlisting(const ProgramFolder &folder, int id, const QString &last, const QString &datelisted, double price = 0)
{
    test::addrecord(folder, customerkind::listing,
                    {{"id", id},
                     {"last", last},
                     {"first", "A"},
                     {"datelisted", datelisted.isEmpty() ? QVariant() : QVariant(datelisted)},
                     {"listingprice", price}});
}

// The twenty text boxes of the search window in the tab order that elements expects. clearform and
// datebuttons loop over it to check every box.
const QStringList boxnames{"last",
                           "first",
                           "businessname",
                           "city",
                           "state",
                           "phone",
                           "employer",
                           "listingaddress",
                           "listingcity",
                           "datelisted1",
                           "datelisted2",
                           "dateexpires1",
                           "dateexpires2",
                           "datelastcontact1",
                           "datelastcontact2",
                           "datenextcontact1",
                           "datenextcontact2",
                           "listingprice1",
                           "listingprice2",
                           "mls"};

} // namespace

class tst_listingsearch : public QObject {
    Q_OBJECT

private slots:
    // Checks a fresh window: its title, that every box exists and is empty, the button captions,
    // the two frame titles, the label texts and the tab order, and then saves a picture of it.
    void elements()
    {
        ProgramFolder folder;
        listingsearch &search = form<listingsearch>();
        QCOMPARE(search.windowTitle(), QString("Search for Listings"));
        for (const QString &name : boxnames)
            QVERIFY2(search.box(name) && search.box(name)->text().isEmpty(), qPrintable(name));
        // The "D" buttons Command1 to Command4 belong to the first box of each date range and
        // Command5 to Command8 to the second, as the rows of datebuttons_data map them.
        const QList<std::pair<const char *, const char *>> buttons{
            {"Command9", "&Search"}, {"Command10", "&Clear Form"},
            {"Command11", "E&XIT"},  {"Command1", "D"},
            {"Command5", "D"},       {"Command2", "D"},
            {"Command6", "D"},       {"Command3", "D"},
            {"Command7", "D"},       {"Command4", "D"},
            {"Command8", "D"}};
        for (const auto &[name, caption] : buttons) {
            QVERIFY2(search.button(name), name);
            QCOMPARE(search.button(name)->text(), QString(caption));
        }
        QStringList frames;
        for (const QGroupBox *frame : search.findChildren<QGroupBox *>())
            frames << frame->title();
        // Compared as a whole list, so the two frames must also be found in this order.
        QCOMPARE(frames, (QStringList{"Personal Information", "Listing Information"}));
        QStringList labels;
        for (const QLabel *label : search.findChildren<QLabel *>())
            labels << label->text();
        // Only the presence of each label is checked, so extra labels or a different order still
        // pass.
        for (const char *text : {"Last Name:", "First Name:", "Business Name:", "City:", "State:", "Phone:",
                                 "Employer:", "Listing Address:", "Listing City:", "Date Listed:", "Date Expires:",
                                 "Date Last Cont:", "Date Next Cont:", "Listing Price: $", "MLS #:", "to"})
            QVERIFY2(labels.contains(text), text);

        // Tab order follows the frames.
        QWidget *at = search.box("last");
        QStringList visited;
        // Each pass records the current box and then steps along the focus chain past any widget
        // that is not a QLineEdit. Stopping at "last" keeps a chain with no other line edit from
        // looping forever. After twenty passes, visited must equal boxnames in the same order.
        for (int i = 0; i < boxnames.size(); ++i) {
            visited << at->objectName();
            at = at->nextInFocusChain();
            while (!qobject_cast<QLineEdit *>(at) && at != search.box("last"))
                at = at->nextInFocusChain();
        }
        QCOMPARE(visited, boxnames);

        search.show();
        // The test fails if the picture cannot be written to /tmp.
        QVERIFY(search.grab().save("/tmp/listingsearch.png"));
    }

    // Search makes the view current, reports the count and rebuilds the listing window's grid.
    void search_data()
    {
        // Each row fills up to two boxes. An empty box name leaves that box untouched.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box2");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("ids");
        // search() adds four listings, and listing 4 has no listing date. With every box empty,
        // only the three dated listings are found, listed as 1, 2, 3 rather than in the order they
        // were added (3, 1, 2).
        QTest::newRow("nothing filled: every dated listing, by key")
            << ""
            << ""
            << ""
            << ""
            << "Search Results: 3 Records Found" << QList<int>{1, 2, 3};
        // "bro" matches only Brown, so a partial match that ignores letter case is expected.
        QTest::newRow("one found") << "last"
                                   << "bro"
                                   << ""
                                   << ""
                                   << "Search Results: 1 Records Found" << QList<int>{2};
        // Adams (2024-01-31) sits on the upper end and is found, and Brown (2024-01-15) is found.
        // Zimmer (2023-12-31) falls one day before the range and is left out.
        QTest::newRow("dates, both ends included") << "datelisted1"
                                                   << "1/1/2024"
                                                   << "datelisted2"
                                                   << "1/31/2024"
                                                   << "Search Results: 2 Records Found" << QList<int>{1, 2};
        // With only a lower price of 1 typed, all three dated listings (100000, 150000, 250000)
        // are found. The undated listing is still not found.
        QTest::newRow("price from one box only") << "listingprice1"
                                                 << "1"
                                                 << ""
                                                 << ""
                                                 << "Search Results: 3 Records Found" << QList<int>{1, 2, 3};
        // The comma in "250,000" is accepted. Brown at 150000 and Zimmer at 250000 lie on the two
        // ends and are found; Adams at 100000 is not.
        QTest::newRow("price range") << "listingprice1"
                                     << "150000"
                                     << "listingprice2"
                                     << "250,000"
                                     << "Search Results: 2 Records Found" << QList<int>{2, 3};
    }
    void search()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, box2);
        QFETCH(QString, text2);
        QFETCH(QString, message);
        QFETCH(QList<int>, ids);
        ProgramFolder folder;
        // Listings are added out of key order, so the expected ids in ascending order show the
        // grid is sorted by id.
        addlisting(folder, 3, "Zimmer", "2023-12-31", 250000);
        addlisting(folder, 1, "Adams", "2024-01-31", 100000);
        addlisting(folder, 2, "Brown", "2024-01-15", 150000);
        addlisting(folder, 4, "Nodate", "");
        listings &window = form<listings>();
        // The window is hidden first so that the check below shows Search does not show it.
        window.hide();
        listingsearch &search = form<listingsearch>();
        if (!box.isEmpty())
            search.box(box)->setText(text);
        if (!box2.isEmpty())
            search.box(box2)->setText(text2);
        search.button("Command9")->click();
        // Exactly one message box appears, and it carries the count.
        QCOMPARE(folder.dialogs().texts(), QStringList{message});
        // The search sets both the stored view and the view of the record set to the same query.
        QCOMPARE(state().listings_rs.view(), state().listings_sql);
        QCOMPARE(test::gridnumbers(window), ids);
        QVERIFY(!window.isVisible());
        // The listing window re-runs the search when it returns to its grid.
        window.gobacktogrid();
        QCOMPARE(test::gridnumbers(window), ids);
    }

    // A range given in any form a date is typed in, both ends on one day: the listing of that day and not
    // those of the days around it. A text that is no date leaves the range out, so every dated listing is found.
    void rangereadings_data() { test::adddatereadingrows(); }
    void rangereadings()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        ProgramFolder folder;
        // Rows whose text is not a date carry an invalid date, so a fixed day is used to place the
        // three listings.
        const QDate day = date.isValid() ? date : QDate(2024, 3, 5);
        addlisting(folder, 1, "Before", isodate(day.addDays(-1)));
        addlisting(folder, 2, "On", isodate(day));
        addlisting(folder, 3, "After", isodate(day.addDays(1)));
        listings &window = form<listings>();
        listingsearch &search = form<listingsearch>();
        search.box("datelisted1")->setText(text);
        search.box("datelisted2")->setText(text);
        search.button("Command9")->click();
        // A date that reads correctly finds only "On" (id 2). Text that is not a date drops the
        // range, so all three listings are found.
        const QList<int> found = date.isValid() ? QList<int>{2} : QList<int>{1, 2, 3};
        QCOMPARE(test::gridnumbers(window), found);
    }

    // Nothing found: the listing window keeps the view, list and grid of the search before.
    void nothingfound()
    {
        ProgramFolder folder;
        addlisting(folder, 1, "Adams", "2024-01-31");
        addlisting(folder, 2, "Brown", "2024-02-01");
        listings &window = form<listings>();
        listingsearch &search = form<listingsearch>();
        search.box("last")->setText("adams");
        search.button("Command9")->click();
        // Keeps the view of the first search, which found only Adams.
        const View found = state().listings_sql;
        // Clears the recorded messages so that the next comparison sees only the second search's
        // message.
        folder.dialogs().reset();
        search.box("last")->setText("nobody");
        search.button("Command9")->click();
        QCOMPARE(folder.dialogs().texts(), QStringList{"Search Results: No Listings Found"});
        // A search that finds nothing leaves the stored view, the record count and the grid as
        // they were after the first search.
        QCOMPARE(state().listings_sql, found);
        QCOMPARE(state().listings_rs.count(), 1);
        QCOMPARE(test::gridnumbers(window), QList<int>{1});
        window.gobacktogrid();
        QCOMPARE(test::gridnumbers(window), QList<int>{1});
    }

    // The listing window need not be loaded: the search loads it unseen, EXIT shows it.
    void searchloadsthenexitshows()
    {
        ProgramFolder folder;
        addlisting(folder, 1, "Adams", "2024-01-31");
        addlisting(folder, 2, "Brown", "2024-02-01");
        // The command is run on a newly made listings window. Once deferred deletes run, that
        // window is no longer loaded, yet the search window is open and visible.
        form<listings>().m_searchlisting_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!loadedform<listings>());
        listingsearch &search = form<listingsearch>();
        QVERIFY(search.isVisible());
        search.box("last")->setText("brown");
        {
            // The search is read once: the loading window leaves its earlier view unread, and the
            // count, the list and the grid come from the same read.
            const test::TableReads reads(state().listings_db);
            search.button("Command9")->click();
            // Only one statement runs, even though the search also loads the listings window.
            QCOMPARE(reads.statements().size(), 1);
        }
        // The search has loaded the listings window but left it hidden.
        listings *window = loadedform<listings>();
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QCOMPARE(test::gridnumbers(*window), QList<int>{2});
        QCOMPARE(state().listings_rs.count(), 1);
        QCOMPARE(state().listings_rs.view(), state().listings_sql);
        {
            // The same once the window is loaded.
            const test::TableReads reads(state().listings_db);
            // With the box cleared, both listings are found by a single read.
            search.box("last")->clear();
            search.button("Command9")->click();
            QCOMPARE(reads.count(), 1);
            QCOMPARE(test::gridnumbers(*window), (QList<int>{1, 2}));
            // Searches for Brown again so that after EXIT the grid is expected to hold only
            // listing 2.
            search.box("last")->setText("brown");
            search.button("Command9")->click();
        }

        // EXIT (Command11) unloads the search window. The same listings window object stays
        // loaded, becomes visible, and keeps the grid of the last search.
        search.button("Command11")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!loadedform<listingsearch>());
        QCOMPARE(loadedform<listings>(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(test::gridnumbers(*window), QList<int>{2});
        // A fresh search window starts empty.
        QVERIFY(form<listingsearch>().box("last")->text().isEmpty());
    }

    // The close box unloads the search window and shows nothing else.
    void closebox()
    {
        ProgramFolder folder;
        // The listings window is hidden first so the check after closing shows that the close box
        // does not show it.
        form<listings>().hide();
        listingsearch &search = form<listingsearch>();
        search.show();
        // Typed text that is gone from the next search window shows the close unloaded the window
        // rather than hiding it.
        search.box("last")->setText("kept until unloaded");
        search.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!loadedform<listingsearch>());
        QVERIFY(!form<listings>().isVisible());
        QVERIFY(form<listingsearch>().box("last")->text().isEmpty());
    }

    void clearform()
    {
        ProgramFolder folder;
        addlisting(folder, 1, "Adams", "2024-01-31");
        listingsearch &search = form<listingsearch>();
        for (const QString &name : boxnames)
            search.box(name)->setText("x");
        // Sets a known view. Clear Form must empty every box without touching this view.
        state().listings_sql = View{"SELECT * FROM \"table\" WHERE id = ?", {1}};
        search.button("Command10")->click();
        for (const QString &name : boxnames)
            QVERIFY2(search.box(name)->text().isEmpty(), qPrintable(name));
        QCOMPARE(state().listings_sql, (View{"SELECT * FROM \"table\" WHERE id = ?", {1}}));
    }

    // Pairs each "D" button with the box it fills.
    void datebuttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::newRow("Command1") << "Command1"
                                  << "datelisted1";
        QTest::newRow("Command5") << "Command5"
                                  << "datelisted2";
        QTest::newRow("Command2") << "Command2"
                                  << "dateexpires1";
        QTest::newRow("Command6") << "Command6"
                                  << "dateexpires2";
        QTest::newRow("Command3") << "Command3"
                                  << "datelastcontact1";
        QTest::newRow("Command7") << "Command7"
                                  << "datelastcontact2";
        QTest::newRow("Command4") << "Command4"
                                  << "datenextcontact1";
        QTest::newRow("Command8") << "Command8"
                                  << "datenextcontact2";
    }
    void datebuttons()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        ProgramFolder folder;
        listingsearch &search = form<listingsearch>();
        // Queues the answer to the date dialog. The first click writes it as 3/7/2024, month and
        // day without leading zeros. The queue is empty at the second click, and the box is then
        // emptied.
        folder.dialogs().answers.enqueue(QDate(2024, 3, 7));
        search.button(button)->click();
        QCOMPARE(search.box(box)->text(), QString("3/7/2024"));
        // Left without a date: the box is emptied.
        search.button(button)->click();
        QCOMPARE(search.box(box)->text(), QString());
        // Every other box stays empty, so each button writes only to its own box.
        for (const QString &name : boxnames) {
            if (name != box)
                QVERIFY(search.box(name)->text().isEmpty());
        }
    }
};

// QTEST_MAIN provides main, which runs every private slot of the class as a test.
QTEST_MAIN(tst_listingsearch)
#include "tst_listingsearch.moc"
