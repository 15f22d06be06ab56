// The prospect search window: its criteria as a table of cases, what a search does to the prospect
// window, Clear Form, the date buttons and the ways of leaving.
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "prospects/prospect.h"
#include "prospects/prospectrec.h"
#include "prospects/prospectsearch.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordwindowkit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace keldo;
using keldo::test::flushdeletes;
using keldo::test::ProgramFolder;

namespace {

// Adds a prospect record with the given fields; the id argument replaces any "id" already in
// fields, since QVariantMap::insert overwrites.
void addprospect(const ProgramFolder &folder, int id, const QVariantMap &fields)
{
    QVariantMap all = fields;
    all.insert("id", id);
    test::addrecord(folder, customerkind::prospect, all);
}

// Five prospects, each found by some criteria and by their second columns; the fifth has no date
// acquired and is never found.
void fiveprospects(const ProgramFolder &folder)
{
    // Prospect 1 holds its values in the main columns, has both types and is the only Hot one.
    addprospect(folder, 1,
                {{"last", "Lee"},
                 {"first", "Ann"},
                 {"city", "Springfield"},
                 {"price", 150000.0},
                 {"feature3", 1},
                 {"prospecttype0", 1},
                 {"prospecttype1", 1},
                 {"dateacquired", "2025-01-10"},
                 {"dateinmarket", "2025-07-01"},
                 {"interestlevel", "Hot (In Market Now)"}});
    // Prospect 2 is found through its second columns: co-names, c_city, c_price and c_feature3.
    // Its date acquired carries a time of day, and a range ending on 2/10/2025 still includes it.
    addprospect(folder, 2,
                {{"last", "Adams"},
                 {"co_first", "Bea"},
                 {"co_last", "Lee"},
                 {"c_city", "Springfield"},
                 {"c_price", 90000.0},
                 {"c_feature3", 1},
                 {"prospecttype0", 1},
                 {"prospecttype1", 1},
                 {"dateacquired", "2025-02-10 14:30"},
                 {"state", "IL"}});
    // Prospect 3 has 3 bedrooms, with 5 as its second value, and only the first type.
    addprospect(folder, 3,
                {{"last", "Brown"},
                 {"homephone", "555-0101"},
                 {"city", "Chatham"},
                 {"price", 300000.0},
                 {"bedrooms", 3.0},
                 {"c_bedrooms", 5.0},
                 {"prospecttype0", 1},
                 {"dateacquired", "2025-03-10"}});
    // Prospect 4 has only the second type, a co-phone, a second construction, an acres value and a
    // last contact date.
    addprospect(folder, 4,
                {{"last", "Young"},
                 {"co_homephone", "555-0199"},
                 {"prospecttype1", 1},
                 {"datelastcontact", "2025-06-01"},
                 {"interestlevel", "Warm (In Market Soon)"},
                 {"c_construction", "Brick ranch"},
                 {"acres", 0.5},
                 {"dateacquired", "2025-04-10"}});
    // Prospect 5 would match last=lee, both types and feature 3, but its missing date acquired
    // keeps it out of every result.
    addprospect(folder, 5, {{"last", "Lee"}, {"prospecttype0", 1}, {"prospecttype1", 1}, {"feature3", 1}});
}

// Each entry is name=value, split at the first '=' so that the value may hold one itself. A check
// box is ticked only by "1", a combo box gets edit text, and any other box is taken as a
// QLineEdit. A missing box fails the test at QVERIFY2, which returns from this helper.
void setcriteria(prospectsearch &search, const QStringList &pairs)
{
    for (const QString &pair : pairs) {
        const QString name = pair.section(u'=', 0, 0);
        const QString value = pair.section(u'=', 1);
        QWidget *box = search.box(name);
        QVERIFY2(box, qPrintable(name));
        if (auto *check = qobject_cast<QCheckBox *>(box))
            check->setChecked(value == QLatin1String("1"));
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->setEditText(value);
        else
            qobject_cast<QLineEdit *>(box)->setText(value);
    }
}

} // namespace

class tst_prospectsearch : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { flushdeletes(); }

    void criteria_data()
    {
        QTest::addColumn<QStringList>("criteria"); // box=text; check boxes 1 or 0
        QTest::addColumn<QStringList>("ids");      // found, in the table's order; empty: none

        const QString t0 = prospectrec::typebox(0);
        const QString t1 = prospectrec::typebox(1);
        // The fresh window has both type boxes ticked, and each ticked type is required; rows that
        // add these two entries drop the type condition.
        const QStringList anytype{t0 + "=0", t1 + "=0"};
        QTest::newRow("fresh window: both types") << QStringList{} << QStringList{"1", "2"};
        QTest::newRow("no type: everyone acquired") << anytype << QStringList{"1", "2", "3", "4"};
        QTest::newRow("listing prospects") << QStringList{t1 + "=0"} << QStringList{"1", "2", "3"};
        QTest::newRow("buying prospects") << QStringList{t0 + "=0"} << QStringList{"1", "2", "4"};
        // Text criteria ignore letter case and look in both the main and the second column: lee
        // finds Lee as a last name and as a co-last name.
        QTest::newRow("last name or co-last name") << QStringList{"last=lee"} << QStringList{"1", "2"};
        QTest::newRow("first name or co-first name") << QStringList{"first=BEA"} << QStringList{"2"};
        QTest::newRow("city or second city") << QStringList{"city=spring"} << QStringList{"1", "2"};
        QTest::newRow("phone or co-phone") << anytype + QStringList{"phone=555-01"} << QStringList{"3", "4"};
        QTest::newRow("state") << QStringList{"state=il"} << QStringList{"2"};
        // ? stands for one character and [ab] for one of a list, while % is matched as itself and
        // a quote needs no escaping.
        QTest::newRow("pattern characters keep their meaning") << QStringList{"last=l?e"} << QStringList{"1", "2"};
        QTest::newRow("a list of characters") << anytype + QStringList{"last=[ab]*"} << QStringList{"2", "3"};
        QTest::newRow("percent is a character") << QStringList{"last=%"} << QStringList{};
        QTest::newRow("text with a quote") << QStringList{"last=O'Brien"} << QStringList{};
        // Ranges accept grouping commas and a dollar sign: 100,000 to $200,000 finds only prospect
        // 1, at 150000.
        QTest::newRow("price with grouping, either field")
            << QStringList{"price1=100,000", "price2=$200,000"} << QStringList{"1"};
        QTest::newRow("second price") << QStringList{"price1=80000", "price2=100000"} << QStringList{"2"};
        // A price end that isn't a number counts as 0, making the range 0 to 100000. This finds
        // prospect 2 by its second price of 90000, and prospect 4, which has no price.
        QTest::newRow("an end of letters reads 0")
            << anytype + QStringList{"price1=any", "price2=100000"} << QStringList{"2", "4"};
        // A blank end drops the price condition, leaving the fresh window's result.
        QTest::newRow("one end empty adds nothing") << QStringList{"price1=100", "price2= "} << QStringList{"1", "2"};
        QTest::newRow("second bedrooms") << anytype + QStringList{"bedrooms1=4", "bedrooms2=5"} << QStringList{"3"};
        QTest::newRow("acres one half") << anytype + QStringList{"acres1=.5", "acres2=0.5"} << QStringList{"4"};
        QTest::newRow("date acquired, both ends included")
            << anytype + QStringList{"dateacquired1=1/10/2025", "dateacquired2=2/10/2025"} << QStringList{"1", "2"};
        // A date end that isn't a date drops the date condition, so all four prospects with a date
        // acquired come back.
        QTest::newRow("a date end that is no date adds nothing")
            << anytype + QStringList{"dateacquired1=1/1/2025", "dateacquired2=soon"} << QStringList{"1", "2", "3", "4"};
        QTest::newRow("date in market") << QStringList{"dateinmarket1=7/1/2025", "dateinmarket2=7/1/2025"}
                                        << QStringList{"1"};
        QTest::newRow("date last contact")
            << anytype + QStringList{"datelastcontact1=5/1/2025", "datelastcontact2=6/30/2025"} << QStringList{"4"};
        QTest::newRow("interest level") << anytype + QStringList{"interestlevel=warm"} << QStringList{"4"};
        QTest::newRow("construction or second construction")
            << anytype + QStringList{"construction=brick"} << QStringList{"4"};
        // Feature 3 is found in feature3 or c_feature3; ticking feature 4 as well finds nobody,
        // since no prospect has it.
        QTest::newRow("feature or second feature")
            << QStringList{prospectrec::featurebox(3) + "=1"} << QStringList{"1", "2"};
        QTest::newRow("two features: both must hold")
            << QStringList{prospectrec::featurebox(3) + "=1", prospectrec::featurebox(4) + "=1"} << QStringList{};
        // Every criterion must hold: prospect 1 is a Lee in Springfield, but its price of 150000
        // is above the range.
        QTest::newRow("criteria together")
            << QStringList{"last=lee", "city=spring", "price1=0", "price2=100000"} << QStringList{"2"};
    }
    // Runs one row: sets its criteria on a fresh search window over the five prospects. It then
    // checks the message and, when any are found, the prospect window's grid.
    void criteria()
    {
        QFETCH(QStringList, criteria);
        QFETCH(QStringList, ids);
        ProgramFolder folder;
        fiveprospects(folder);
        prospectsearch &search = form<prospectsearch>();
        setcriteria(search, criteria);
        // Dialogs are reset just before the search, so only the search's own message is compared.
        folder.dialogs().reset();
        search.button("Command1")->click();
        if (ids.isEmpty()) {
            QCOMPARE(folder.dialogs().texts(), QStringList{"Search Results: No Prospects Found"});
            return;
        }
        // The count comes from the expected ids: two ids expect "Search Results: 2 Records Found".
        QCOMPARE(folder.dialogs().texts(),
                 QStringList{"Search Results: " + QString::number(ids.size()) + " Records Found"});
        prospect *w = loadedform<prospect>();
        QVERIFY(w);
        QCOMPARE(test::gridids(*w), ids);
    }

    // The prospect window's search item releases that window and shows the search. A search then
    // loads a new prospect window with the result, kept hidden until EXIT.
    void searchloadsprospectwindowhidden()
    {
        ProgramFolder folder;
        fiveprospects(folder);
        prospect &w = form<prospect>();
        w.show();
        w.action("m_searchprospect")->trigger();
        flushdeletes();
        // Once the deferred deletions have run, no prospect window remains loaded.
        QVERIFY(!loadedform<prospect>());
        prospectsearch *search = loadedform<prospectsearch>();
        QVERIFY(search && search->isVisible());

        setcriteria(*search, {"last=lee"});
        search->button("Command1")->click();
        prospect *found = loadedform<prospect>();
        QVERIFY(found);
        QVERIFY(!found->isVisible());
        QCOMPARE(test::gridids(*found), (QStringList{"1", "2"}));
        QCOMPARE(found->windowTitle(), QStringLiteral("Prospects"));

        // A second search that finds nothing leaves the result of the first, list and grid alike.
        const View first = state().prospect_sql;
        setcriteria(*search, {"last=nobody"});
        search->button("Command1")->click();
        // The shared view and record set stay on the first result's two rows.
        QCOMPARE(state().prospect_sql, first);
        QCOMPARE(state().prospect_rs.count(), 2);
        QCOMPARE(test::gridids(*found), (QStringList{"1", "2"}));

        // EXIT shows the prospect window on the search's result; the window still opens its rows.
        search->button("Command3")->click();
        flushdeletes();
        QVERIFY(!loadedform<prospectsearch>());
        QCOMPARE(loadedform<prospect>(), found);
        QVERIFY(found->isVisible());
        // Clicking the second row leaves grid mode on prospect 2, Adams; Command5 returns to the
        // same two rows.
        found->grid().clickrow(2);
        QVERIFY(!found->gridmode());
        QCOMPARE(found->text("last"), QStringLiteral("Adams"));
        found->button("Command5")->click();
        QCOMPARE(test::gridids(*found), (QStringList{"1", "2"}));
    }

    // EXIT without any search also shows a prospect window.
    void exitloadstheprospectwindow()
    {
        ProgramFolder folder;
        fiveprospects(folder);
        prospectsearch &search = form<prospectsearch>();
        search.show();
        search.button("Command3")->click();
        prospect *w = loadedform<prospect>();
        QVERIFY(w && w->isVisible());
        QCOMPARE(test::gridids(*w), QStringList{"1"}); // its default view, on a first load
    }

    // Closing by the window's close box deletes the search and, unlike EXIT, loads no prospect
    // window.
    void closeboxtouchesnothingelse()
    {
        ProgramFolder folder;
        prospectsearch &search = form<prospectsearch>();
        search.show();
        search.close();
        flushdeletes();
        QVERIFY(!loadedform<prospectsearch>());
        QVERIFY(!loadedform<prospect>());
    }

    void freshstateandclearform()
    {
        ProgramFolder folder;
        // The first feature name is padded before the form is built, so the box label shows it
        // trimmed to "Central Heat".
        QStringList features = state().features;
        features[0] = QStringLiteral(" Central Heat ");
        state().features = features;
        prospectsearch &search = form<prospectsearch>();
        QCOMPARE(search.objectName(), QStringLiteral("prospectsearch"));
        QCOMPARE(search.windowTitle(), QStringLiteral("Search for Prospects"));
        for (const auto &[name, title] :
             {std::pair{"Frame8", "Personal Information"}, std::pair{"Frame1_0", "Property Features"},
              std::pair{"Frame1_1", "Home Information"}})
            QCOMPARE(search.findChild<QGroupBox *>(name)->title(), QString::fromLatin1(title));
        auto check = [&search](const QString &name) { return qobject_cast<QCheckBox *>(search.box(name)); };
        QCOMPARE(check(prospectrec::featurebox(0))->text(), QStringLiteral("Central Heat"));
        QCOMPARE(check(prospectrec::featurebox(21))->text(), features[21]);
        auto *interest = qobject_cast<QComboBox *>(search.box("interestlevel"));
        // The interest combo offers three levels with none chosen; the other combos start with no
        // items.
        QCOMPARE(interest->count(), 3);
        QCOMPARE(interest->itemText(0), QStringLiteral("Hot (In Market Now)"));
        QCOMPARE(interest->currentText(), QString());
        for (const char *combo : {"construction", "basement", "garage", "prospectsource"})
            QCOMPARE(qobject_cast<QComboBox *>(search.box(combo))->count(), 0);
        // The fresh state: every text box empty, every feature unticked and both type boxes
        // ticked. It is checked on a new window and again after Clear Form.
        auto fresh = [&] {
            for (const QString &name : prospectsearch::textboxes())
                QVERIFY2(formboxtext(&search, name).isEmpty(), qPrintable(name));
            for (int i = 0; i < prospectrec::featurecount; ++i)
                QVERIFY(!check(prospectrec::featurebox(i))->isChecked());
            QVERIFY(check(prospectrec::typebox(0))->isChecked());
            QVERIFY(check(prospectrec::typebox(1))->isChecked());
        };
        fresh();
        // Writes x into every text box, ticks a feature and clears both types, so Clear Form
        // (Command2) must undo each kind of change.
        QStringList everything;
        for (const QString &name : prospectsearch::textboxes())
            everything << name + "=x";
        everything << prospectrec::featurebox(5) + "=1" << prospectrec::typebox(0) + "=0"
                   << prospectrec::typebox(1) + "=0";
        setcriteria(search, everything);
        search.button("Command2")->click();
        fresh();
        // The list of text boxes reaches "cities" and "datelastcontact2", so the emptiness check
        // above covers those boxes too.
        QVERIFY(prospectsearch::textboxes().contains("cities"));
        QVERIFY(prospectsearch::textboxes().contains("datelastcontact2"));
    }

    // Each D button and the date box it fills.
    void datebuttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::newRow("Command4") << "Command4"
                                  << "dateacquired1";
        QTest::newRow("Command5") << "Command5"
                                  << "dateacquired2";
        QTest::newRow("Command6") << "Command6"
                                  << "dateinmarket1";
        QTest::newRow("Command7") << "Command7"
                                  << "dateinmarket2";
        QTest::newRow("Command8") << "Command8"
                                  << "datelastcontact1";
        QTest::newRow("Command10") << "Command10"
                                   << "datelastcontact2";
    }
    void datebuttons()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        ProgramFolder folder;
        prospectsearch &search = form<prospectsearch>();
        QCOMPARE(search.button(button)->text(), QStringLiteral("D"));
        // The queued date answers the dialog the click opens; 7 March 2025 is written 3/7/2025,
        // month first and without leading zeros.
        folder.dialogs().answers.enqueue(QDate(2025, 3, 7));
        search.button(button)->click();
        QCOMPARE(formboxtext(&search, box), QStringLiteral("3/7/2025"));
        // Left without a date: the box is emptied.
        search.button(button)->click();
        QCOMPARE(formboxtext(&search, box), QString());
    }

    // Shows the window and saves a screenshot to the temporary folder; the test fails only if the
    // save fails.
    void renders()
    {
        ProgramFolder folder;
        prospectsearch &search = form<prospectsearch>();
        search.show();
        QVERIFY(search.grab().save(QDir::temp().filePath(QStringLiteral("prospectsearch.png"))));
    }
};

QTEST_MAIN(tst_prospectsearch)
#include "tst_prospectsearch.moc"
