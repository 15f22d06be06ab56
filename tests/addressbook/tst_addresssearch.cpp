// The address search window: its criteria, what it reports, how it changes the address book's view
// (found or not), leaving it by EXIT or the close box, and the minute tick while it is up.

#include "addressbook/addressbook.h"
#include "addressbook/addresssearch.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "messagefixture.h"
#include "office/form1.h"
#include "programfolder.h"
#include "recordfixture.h"
#include "recordwindowkit.h"
#include "scheduling/generalmessage.h"
#include "tabchain.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace keldo;
using test::ProgramFolder;

namespace {

void add(const ProgramFolder &folder, QVariantMap fields)
{
    test::addrecord(folder, customerkind::address, fields);
}

// Stored in id order 1 to 5; by name they come in another order.
void addfive(const ProgramFolder &folder)
{
    add(folder, {{"id", 1},
                 {"first", "Ann"},
                 {"last", "Smith"},
                 {"city", "Okemos"},
                 {"state", "MI"},
                 {"homephone", "517-555-0101"},
                 {"notes", "Prefers mornings"}});
    add(folder, {{"id", 2},
                 {"first", "Bob"},
                 {"last", "O'Hara"},
                 {"businessname", "Acme Roofing"},
                 {"city", "Lansing"},
                 {"state", "MI"},
                 {"cellphone", "517-555-0202"}});
    add(folder, {{"id", 3},
                 {"first", "Cy"},
                 {"last", "Able"},
                 {"businessname", "Zenith Title"},
                 {"city", "Toledo"},
                 {"state", "OH"},
                 {"workphone", "419-555-0303"}});
    add(folder, {{"id", 4}, {"first", "Dee"}, {"last", "Smithers"}, {"city", "East Lansing"}, {"state", "MI"}});
    add(folder, {{"id", 5}, {"first", "Ed"}, {"last", "Van Dorn"}, {"city", "Okemos"}, {"fax", "517-555-0505"}});
}

QList<int> listids()
{
    QList<int> ids;
    for (const QVariant &key : state().address_rs.keys())
        ids << key.toInt();
    return ids;
}

// The search window as the book's Search menu leaves it: the book unloaded, the search up.
addresssearch &searchfrombook()
{
    form<addressbook>().action(QStringLiteral("m_search"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form<addresssearch>();
}

void fill(addresssearch &search, const QString &box, const QString &text)
{
    search.box(box)->setText(text);
}

} // namespace

class tst_addresssearch : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        for (generalmessage *window : openmessagewindows())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void window();
    void criteria_data();
    void criteria();
    void found();
    void notfoundwhilebookisloaded();
    void notfoundbeforebookloads();
    void clearform();
    void leaving_data();
    void leaving();
    void reminderwhileopen();
};

// The Search menu unloads the book and shows the search, modal to the program, with its boxes in
// order.
void tst_addresssearch::window()
{
    ProgramFolder folder;
    addfive(folder);
    QPointer<addressbook> book = &form<addressbook>();
    book->show();
    addresssearch &search = searchfrombook();
    QVERIFY(book.isNull());
    QVERIFY(!loadedform<addressbook>());
    QVERIFY(search.isVisible());
    QCOMPARE(search.windowTitle(), QString("Address Search"));
    QCOMPARE(search.windowModality(), Qt::ApplicationModal);
    QCOMPARE(QApplication::activeModalWidget(), &search);
    QCOMPARE(test::tabchain(search.box("last"), 10),
             (QStringList{"last", "first", "businessname", "city", "state", "phone", "notes", "Command1", "Command2",
                          "Command3"}));
    // The buttons end the window, with only the layout's margin below them.
    const QPushButton *exit = search.button("Command3");
    QCOMPARE(search.height() - exit->geometry().bottom() - 1, search.layout()->contentsMargins().bottom());
    search.close();
}

void tst_addresssearch::criteria_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("all empty: every entry, stored order") << ""
                                                          << "" << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("blanks only: met by every entry") << "last"
                                                     << "   " << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("last, part of it") << "last"
                                      << "smith" << QList<int>{1, 4};
    QTest::newRow("last, a quote") << "last"
                                   << "O'H" << QList<int>{2};
    QTest::newRow("last, a blank inside") << "last"
                                          << " Van D " << QList<int>{5};
    QTest::newRow("first") << "first"
                           << "e" << QList<int>{4, 5};
    QTest::newRow("business name") << "businessname"
                                   << "title" << QList<int>{3};
    QTest::newRow("city") << "city"
                          << "Lansing" << QList<int>{2, 4};
    QTest::newRow("state") << "state"
                           << "OH" << QList<int>{3};
    QTest::newRow("phone in the home phone") << "phone"
                                             << "0101" << QList<int>{1};
    QTest::newRow("phone in the cell phone") << "phone"
                                             << "0202" << QList<int>{2};
    QTest::newRow("phone not in the work phone") << "phone"
                                                 << "0303" << QList<int>{};
    QTest::newRow("phone not in the fax") << "phone"
                                          << "0505" << QList<int>{};
    QTest::newRow("phone, any of the two") << "phone"
                                           << "517-555" << QList<int>{1, 2};
    QTest::newRow("notes") << "notes"
                           << "MORNING" << QList<int>{1};
    QTest::newRow("a pattern") << "last"
                               << "Smith#" << QList<int>{};
    QTest::newRow("percent is no pattern") << "city"
                                           << "%" << QList<int>{};
}

// Each box on its own, with the entries in the table's stored order; then with the city as well.
void tst_addresssearch::criteria()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    ProgramFolder folder;
    addfive(folder);
    add(folder, {{"id", 0}, {"last", "Smith"}}); // no entry of the book
    addresssearch &search = searchfrombook();
    if (!box.isEmpty())
        fill(search, box, text);
    search.button("Command1")->click();
    QCOMPARE(listids(), ids);
    QCOMPARE(state().address_sql.params.size(), box.isEmpty() ? 0 : (box == "phone" ? 2 : 1));

    if (box == "city")
        return;
    // With a second box: both conditions hold.
    fill(search, "city", "okemos");
    search.button("Command1")->click();
    QList<int> both;
    for (int id : ids) {
        if (id == 1 || id == 5)
            both << id;
    }
    QCOMPARE(listids(), both);
}

// Found: the number, and the book (loaded unseen when it was not) shows the result; the search
// window stays up for another search.
void tst_addresssearch::found()
{
    ProgramFolder folder;
    addfive(folder);
    addresssearch &search = searchfrombook();
    fill(search, "state", "MI");
    {
        // Read once, also by the book it loads.
        const test::TableReads reads(state().address_db);
        search.button("Command1")->click();
        QCOMPARE(reads.statements().size(), 1);
    }
    QCOMPARE(folder.dialogs().texts(), QStringList{"Search Results: 3 Records Found"});
    addressbook *book = loadedform<addressbook>();
    QVERIFY(book);
    QVERIFY(!book->isVisible());
    QCOMPARE(test::recordnumbers(*book), (QList<int>{1, 2, 4}));
    QVERIFY(search.isVisible());

    fill(search, "state", "OH");
    search.button("Command1")->click();
    QCOMPARE(folder.dialogs().texts().last(), QString("Search Results: 1 Records Found"));
    QCOMPARE(test::recordnumbers(*book), QList<int>{3});
    search.close();
}

// Nothing found: the empty search is the book's view, and a book that is loaded shows it at once, so
// no row is left that its list no longer holds.
void tst_addresssearch::notfoundwhilebookisloaded()
{
    ProgramFolder folder;
    addfive(folder);
    addresssearch &search = searchfrombook();
    fill(search, "last", "Smith");
    search.button("Command1")->click();
    addressbook *book = loadedform<addressbook>();
    QCOMPARE(test::recordnumbers(*book), (QList<int>{1, 4}));
    fill(search, "last", "Nobody");
    search.button("Command1")->click();
    QCOMPARE(folder.dialogs().texts().last(), QString("Search Results: No Addresses Found"));
    QCOMPARE(book->grid().rows(), 2);
    QCOMPARE(book->grid().textmatrix(1, 0), QString());
    QCOMPARE(state().address_rs.count(), 0);
    search.button("Command3")->click();
    QCOMPARE(loadedform<addressbook>(), book);
    QVERIFY(book->isVisible());
    QCOMPARE(book->grid().rows(), 2);
}

// A search that finds nothing does not load the book; the book shows the empty search when it comes
// back.
void tst_addresssearch::notfoundbeforebookloads()
{
    ProgramFolder folder;
    addfive(folder);
    addresssearch &search = searchfrombook();
    fill(search, "city", "Nowhere");
    search.button("Command1")->click();
    QCOMPARE(folder.dialogs().texts(), QStringList{"Search Results: No Addresses Found"});
    QVERIFY(!loadedform<addressbook>());
    search.button("Command3")->click();
    addressbook *book = loadedform<addressbook>();
    QVERIFY(book && book->isVisible());
    QCOMPARE(book->grid().rows(), 2);
    QCOMPARE(book->grid().textmatrix(1, 0), QString());
}

// Clear Form empties the seven boxes and leaves the book's view as the last search made it.
void tst_addresssearch::clearform()
{
    ProgramFolder folder;
    addfive(folder);
    addresssearch &search = searchfrombook();
    fill(search, "state", "OH");
    search.button("Command1")->click();
    const View searched = state().address_sql;
    const QStringList boxes{"last", "first", "businessname", "city", "state", "phone", "notes"};
    for (const QString &name : boxes)
        fill(search, name, "x");
    search.button("Command2")->click();
    for (const QString &name : boxes)
        QCOMPARE(search.box(name)->text(), QString());
    QCOMPARE(state().address_sql, searched);
    QCOMPARE(test::recordnumbers(form<addressbook>()), QList<int>{3});
}

void tst_addresssearch::leaving_data()
{
    QTest::addColumn<bool>("byexit");
    QTest::newRow("EXIT: hidden, the criteria kept") << true;
    QTest::newRow("close box: unloaded, empty next time") << false;
}

// Either way the book comes back (loaded again by the Search menu's unload) on the last search, and
// the program takes input again.
void tst_addresssearch::leaving()
{
    QFETCH(bool, byexit);
    ProgramFolder folder;
    addfive(folder);
    addresssearch *search = &searchfrombook();
    fill(*search, "city", "okemos");
    search->button("Command1")->click();
    if (byexit)
        search->button("Command3")->click();
    else
        search->close();
    QVERIFY(!search->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    addressbook *book = loadedform<addressbook>();
    QVERIFY(book && book->isVisible());
    QCOMPARE(test::recordnumbers(*book), (QList<int>{1, 5}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    search = &searchfrombook();
    QCOMPARE(search->box("city")->text(), byexit ? QString("okemos") : QString());
    search->close();
}

// The minute tick while the modal search is up: the due reminder's window opens (waiting, visible,
// for the search to be left), the daily question is asked, nothing ends the program; once the search
// is left the reminder comes forward and takes input.
void tst_addresssearch::reminderwhileopen()
{
    ProgramFolder folder;
    addfive(folder);
    folder.sql("database.mdb", "UPDATE preference_table SET lastdate = '2025-06-13'");
    test::addmessage(folder, {1, 4, "2025-06-16", "08:30", 0, "Call the bank"});
    Form1 &main = form<Form1>();
    main.armMTimer1 = [] {};
    main.show();
    addresssearch &search = searchfrombook();
    fill(search, "last", "Smith");

    folder.dialogs().answers.enqueue(false);
    main.MTimer1_Timer();
    QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Print Follow Up Letters?"});
    const QList<generalmessage *> reminders = openmessagewindows();
    QCOMPARE(reminders.size(), 1);
    QPointer<generalmessage> reminder = reminders.first();
    QVERIFY(reminder->isVisible());
    QCOMPARE(reminder->messagetext->toPlainText(), QString("Call the bank"));
    QVERIFY(!state().programended);
    QCOMPARE(QApplication::activeModalWidget(), &search);
    QCOMPARE(search.box("last")->text(), QString("Smith"));

    // The next tick finds nothing new: the reminder is not shown twice.
    main.MTimer1_Timer();
    QCOMPARE(openmessagewindows().size(), 1);

    search.button("Command3")->click();
    QCoreApplication::processEvents();
    QVERIFY(!state().programended);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(reminder && reminder->isVisible());
    QVERIFY(loadedform<addressbook>()->isVisible());
    QCOMPARE(test::storedmessages(), QStringList{"1:1"});
}

QTEST_MAIN(tst_addresssearch)
#include "tst_addresssearch.moc"
