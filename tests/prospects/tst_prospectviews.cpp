// The prospect window's views: the flag passes and who they mark, All Prospects, and the quick search,
// driven through the window's menu items and boxes.
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "prospects/prospect.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordwindowkit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace keldo;
using keldo::test::ProgramFolder;

namespace {

// The prospect database file that flagof queries directly.
const QString prospectdb = QStringLiteral("prospect.mdb");

// Adds a prospect with an id and names. Date acquired and interest level default to 2025-01-02 and
// Hot only when their key is absent, so passing a null dateacquired stores a prospect without one.
// The last contact date is always set.
void addprospect(const ProgramFolder &folder, int id, const QString &first, const QString &last,
                 const QVariantMap &more = {})
{
    QVariantMap fields = more;
    fields.insert("id", id);
    fields.insert("first", first);
    fields.insert("last", last);
    if (!fields.contains("dateacquired"))
        fields.insert("dateacquired", "2025-01-02");
    fields.insert("datelastcontact", "2025-01-02");
    if (!fields.contains("interestlevel"))
        fields.insert("interestlevel", "Hot (In Market Now)");
    test::addrecord(folder, customerkind::prospect, fields);
}

// Reads the Flag column of one prospect; a null value reads 0 through toInt.
int flagof(const ProgramFolder &folder, int id)
{
    return folder.sqlvalue(prospectdb, QStringLiteral("SELECT Flag FROM \"table\" WHERE id = ?"), {id}).toInt();
}

// Fires a menu item of the window by its object name.
void trigger(prospect &w, const char *item)
{
    w.action(QString::fromLatin1(item))->trigger();
}

// Finds a line edit of the window by its object name; the result is null when no child has that
// name.
QLineEdit *lineedit(const prospect &w, const char *name)
{
    return w.findChild<QLineEdit *>(QString::fromLatin1(name));
}

} // namespace

class tst_prospectviews : public QObject {
    Q_OBJECT
private slots:
    // Runs deferred deletions, so windows released by a test are gone before the next one.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Who a Birthdays pass marks, and with which value.
    void birthdays_data()
    {
        // A pass marks birthdays from today through seven days ahead: 1 for the main person and 2
        // for the co-person. The co-person's 2 wins when both fall in the window.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QVariant>("birthday");
        QTest::addColumn<QVariant>("cobirthday");
        QTest::addColumn<int>("flag"); // 0: not marked

        const QDate june10(2025, 6, 10);
        QTest::newRow("today") << june10 << QVariant("1970-06-10") << QVariant() << 1;
        QTest::newRow("seven days ahead") << june10 << QVariant("1970-06-17") << QVariant() << 1;
        QTest::newRow("eight days ahead") << june10 << QVariant("1970-06-18") << QVariant() << 0;
        QTest::newRow("yesterday") << june10 << QVariant("1970-06-09") << QVariant() << 0;
        QTest::newRow("both persons: the co-person's mark")
            << june10 << QVariant("1970-06-12") << QVariant("1972-06-12") << 2;
        QTest::newRow("co-person only") << june10 << QVariant() << QVariant("1972-06-15") << 2;
        QTest::newRow("main person only, co-person far")
            << june10 << QVariant("1970-06-15") << QVariant("1972-01-15") << 1;
        // The window doesn't run into the next year: on 28 December a 2 January birthday is not
        // marked, but 31 December is.
        QTest::newRow("year end: January has passed")
            << QDate(2025, 12, 28) << QVariant("1970-01-02") << QVariant() << 0;
        QTest::newRow("year end: 31 December") << QDate(2025, 12, 28) << QVariant("1970-12-31") << QVariant() << 1;
        // In a year without 29 February, a birthday on that date is marked from 21 to 28 February
        // but not on 20 February.
        QTest::newRow("29 February on 21 February") << QDate(2025, 2, 21) << QVariant("1972-02-29") << QVariant() << 1;
        QTest::newRow("29 February on 28 February") << QDate(2025, 2, 28) << QVariant("1972-02-29") << QVariant() << 1;
        QTest::newRow("29 February on 20 February") << QDate(2025, 2, 20) << QVariant("1972-02-29") << QVariant() << 0;
        QTest::newRow("29 February on 29 February of a leap year")
            << QDate(2024, 2, 29) << QVariant("1972-02-29") << QVariant() << 0;
    }
    void birthdays()
    {
        QFETCH(QDate, today);
        QFETCH(QVariant, birthday);
        QFETCH(QVariant, cobirthday);
        QFETCH(int, flag);
        // The folder is built with the row's date at 9:00, which the pass takes as today.
        ProgramFolder folder(true, QDateTime(today, QTime(9, 0)));
        addprospect(folder, 4, "Ann", "Lee", {{"birthday", birthday}, {"co_birthday", cobirthday}});
        addprospect(folder, 6, "Bob", "Ray", {{"Flag", 100}}); // marked by New: cleared by the pass
        prospect &w = form<prospect>();
        folder.dialogs().reset();
        trigger(w, "m_birthdays");
        QCOMPARE(flagof(folder, 4), flag);
        QCOMPARE(flagof(folder, 6), 0);
        QCOMPARE(w.windowTitle(), QStringLiteral("Prospects"));
        // Marking someone gives a view of just the marked rows, with no message. Marking nobody
        // gives a message and the previous view of both prospects.
        if (flag) {
            QVERIFY(folder.dialogs().calls.isEmpty());
            QCOMPARE(test::gridids(w), QStringList{"4"});
        } else {
            QCOMPARE(folder.dialogs().texts(), QStringList{"Message: No Birthdays"});
            QCOMPARE(test::gridids(w), (QStringList{"4", "6"})); // the previous view, again
        }
    }

    // Who a Prospects to Contact pass marks, with the preference's number of days.
    void prospectstocontact_data()
    {
        // The preference holds a number of days: a next contact within that many days before or
        // after today is marked 11. An empty value or one that isn't a number counts as 0, so only
        // today; "30 days" reads its leading 30.
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("offset"); // of the next contact date from today
        QTest::addColumn<bool>("marked");
        QTest::newRow("5: five days ago") << "5" << -5 << true;
        QTest::newRow("5: five days ahead") << "5" << 5 << true;
        QTest::newRow("5: six days ago") << "5" << -6 << false;
        QTest::newRow("5: six days ahead") << "5" << 6 << false;
        QTest::newRow("empty: today") << "" << 0 << true;
        QTest::newRow("empty: tomorrow") << "" << 1 << false;
        QTest::newRow("not a number: today") << "soon" << 0 << true;
        QTest::newRow("not a number: yesterday") << "soon" << -1 << false;
        QTest::newRow("30 days written with a word") << "30 days" << 30 << true;
    }
    void prospectstocontact()
    {
        QFETCH(QString, days);
        QFETCH(int, offset);
        QFETCH(bool, marked);
        ProgramFolder folder;
        state().prefs.p_prospect = days;
        const QDate today(2025, 6, 16);
        addprospect(folder, 4, "Ann", "Lee", {{"datenextcontact", today.addDays(offset).toString(Qt::ISODate)}});
        // Bob's 11 from an earlier pass must be cleared by this one.
        addprospect(folder, 6, "Bob", "Ray", {{"Flag", 11}});
        prospect &w = form<prospect>();
        folder.dialogs().reset();
        trigger(w, "m_prospectstocontact");
        QCOMPARE(flagof(folder, 4), marked ? 11 : 0);
        QCOMPARE(flagof(folder, 6), 0);
        QCOMPARE(w.windowTitle(), QStringLiteral("Prospects"));
        if (marked) {
            QCOMPARE(test::gridids(w), QStringList{"4"});
        } else {
            QCOMPARE(folder.dialogs().texts(), QStringList{"Message: No Prospects to Contact"});
            QCOMPARE(test::gridids(w), (QStringList{"4", "6"}));
        }
    }

    void contactvieworder()
    {
        ProgramFolder folder;
        state().prefs.p_prospect = "10";
        addprospect(folder, 1, "Ann", "Lee", {{"datenextcontact", "2025-06-20"}});
        addprospect(folder, 2, "Bob", "Adams", {{"datenextcontact", "2025-06-20"}});
        addprospect(folder, 3, "Cy", "Zorn", {{"datenextcontact", "2025-06-10"}});
        prospect &w = form<prospect>();
        trigger(w, "m_prospectstocontact");
        // Sorted by next contact date, then last name: prospect 3 on 10 June comes first, then
        // Adams before Lee, both on 20 June.
        QCOMPARE(test::gridids(w), (QStringList{"3", "2", "1"}));
        // The view stays the window's view on the way back from a prospect.
        w.grid().clickrow(1);
        w.button("Command5")->click();
        QCOMPARE(test::gridids(w), (QStringList{"3", "2", "1"}));
    }

    void passwithoutanyacquireddate()
    {
        // No prospect to reset: the pass ends without a word, the grid as it was, its title shown.
        ProgramFolder folder;
        // The null dateacquired stays null, since addprospect keeps a key it is given.
        addprospect(folder, 4, "Ann", "Lee", {{"dateacquired", QVariant()}, {"birthday", "1970-06-16"}});
        prospect &w = form<prospect>();
        trigger(w, "m_allprospects");
        folder.dialogs().reset();
        trigger(w, "m_birthdays");
        QVERIFY(folder.dialogs().calls.isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("Prospects with Birthdays"));
        QCOMPARE(test::gridids(w), QStringList{"4"});
    }

    // The first view shows only prospect 2, the only one both acquired in 2025 and Hot; All
    // Prospects lists all three in the order 3, 2, 1.
    void allprospects()
    {
        ProgramFolder folder;
        addprospect(folder, 1, "Ann", "Lee", {{"dateacquired", "2025-03-01"}, {"interestlevel", "Cold"}});
        addprospect(folder, 2, "Bob", "Adams", {{"dateacquired", "2025-03-01"}});
        addprospect(folder, 3, "Cy", "Zorn", {{"dateacquired", "2024-03-01"}, {"interestlevel", "Warm"}});
        prospect &w = form<prospect>();
        QCOMPARE(test::gridids(w), QStringList{"2"});
        trigger(w, "m_allprospects");
        QCOMPARE(test::gridids(w), (QStringList{"3", "2", "1"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("Prospects"));
    }

    // With no prospects, All Prospects shows "No Active Prospects" and changes neither the shared
    // view nor the grid, which keeps 2 rows.
    void allprospectsonemptytable()
    {
        ProgramFolder folder;
        prospect &w = form<prospect>();
        const View before = state().prospect_sql;
        folder.dialogs().reset();
        trigger(w, "m_allprospects");
        QCOMPARE(folder.dialogs().texts(), QStringList{"Message: No Active Prospects"});
        QCOMPARE(state().prospect_sql, before);
        QCOMPARE(w.grid().rows(), 2);
        QCOMPARE(w.windowTitle(), QStringLiteral("Prospects"));
    }

    void quicksearch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QStringList>("ids");
        // With both boxes empty, everyone is listed by last name, then first name, ignoring case:
        // 100% Realty, Adams, Al lee, Bea Lee, O'Brien.
        QTest::newRow("both empty: everyone by last, first") << ""
                                                             << "" << QStringList{"5", "2", "4", "1", "3"};
        QTest::newRow("letter case ignored") << "LEE"
                                             << "" << QStringList{"4", "1"};
        // The name matches the last or co-last name; prospect 3 is Cold and is still found.
        QTest::newRow("co-last name") << "jones"
                                      << "" << QStringList{"2"};
        QTest::newRow("apostrophe") << "o'brien"
                                    << "" << QStringList{"3"};
        QTest::newRow("percent is a character") << "%"
                                                << "" << QStringList{"5"};
        // A name of one space and a city of field with a trailing space find Fairfield and
        // Springfield, so the spaces don't narrow the search.
        QTest::newRow("city part") << " "
                                   << "field " << QStringList{"4", "1"};
        QTest::newRow("name and city") << "lee"
                                       << "spring" << QStringList{"1"};
    }
    void quicksearch()
    {
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(QStringList, ids);
        ProgramFolder folder;
        addprospect(folder, 1, "Bea", "Lee", {{"city", "Springfield"}});
        addprospect(folder, 2, "Ann", "Adams", {{"co_last", "Jones"}, {"city", "Chatham"}});
        addprospect(folder, 3, "Pat", "O'Brien", {{"interestlevel", "Cold"}});
        addprospect(folder, 4, "Al", "lee", {{"city", "Fairfield"}});
        addprospect(folder, 5, "Max", "100% Realty");
        prospect &w = form<prospect>();
        lineedit(w, "sname")->setText(name);
        lineedit(w, "scity")->setText(city);
        // Command10 runs the quick search from the two boxes.
        w.button("Command10")->click();
        QCOMPARE(test::gridids(w), ids);
        QCOMPARE(w.windowTitle(), QStringLiteral("Prospects"));
        // Re-running the view repeats the same search.
        lineedit(w, "sname")->clear();
        w.gobacktogrid();
        QCOMPARE(test::gridids(w), ids);
    }

    void quicksearchbyenter()
    {
        ProgramFolder folder;
        addprospect(folder, 1, "Bea", "Lee");
        addprospect(folder, 2, "Ann", "Adams", {{"interestlevel", "Cold"}});
        prospect &w = form<prospect>();
        w.show();
        // Return in either box runs the search with the name adams. All Prospects in between
        // resets the view, so the second box is tested from a different grid.
        for (const char *box : {"sname", "scity"}) {
            lineedit(w, "sname")->setText("adams");
            lineedit(w, box)->setFocus();
            QTest::keyClick(lineedit(w, box), Qt::Key_Return);
            QCOMPARE(test::gridids(w), QStringList{"2"});
            trigger(w, "m_allprospects");
        }
    }
};

QTEST_MAIN(tst_prospectviews)
#include "tst_prospectviews.moc"
