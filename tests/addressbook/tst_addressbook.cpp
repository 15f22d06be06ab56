// The address book window: its views and grid, quick search, New, Save, Delete, leaving, the city
// look-up and its two printouts. The component's own behaviour (navigation, modes by name, a record
// deleted elsewhere) is tested in tests/core/tst_recordwindow.cpp; here what the book sets or adds.

#include "addressbook/addressbook.h"
#include "core/printing/printer.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/ui/windowservices.h"
#include "office/form1.h"
#include "programfolder.h"
#include "recordfixture.h"
#include "recordingprinter.h"
#include "recordwindowkit.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using namespace keldo;
using test::ProgramFolder;

namespace {

// fields is taken by value so callers can pass a brace list directly. Every row is stored as an
// address entry.
void add(const ProgramFolder &folder, QVariantMap fields)
{
    test::addrecord(folder, customerkind::address, fields);
}

// Four entries whose orders by name and by business name differ.
void addfour(const ProgramFolder &folder)
{
    // Ordered by last name then first name: Able 2, Baker 3, Cole Al 4, Cole Ann 1, which gives 2,
    // 3, 4, 1. Ordered by business name with empty names first: 3, 4, then Acme 2 and Zenith 1.
    add(folder, {{"id", 1}, {"first", "Ann"}, {"last", "Cole"}, {"businessname", "Zenith Title"}});
    add(folder, {{"id", 2}, {"first", "Bob"}, {"last", "Able"}, {"businessname", "Acme Roofing"}});
    add(folder, {{"id", 3}, {"first", "Cy"}, {"last", "Baker"}});
    add(folder, {{"id", 4}, {"first", "Al"}, {"last", "Cole"}});
}

// Row 0 is the header row, so data rows start at 1.
QStringList gridrow(const addressbook &w, int row)
{
    QStringList cells;
    for (int col = 0; col < w.grid().cols(); ++col)
        cells << w.grid().textmatrix(row, col);
    return cells;
}

// Clicking a data row opens that entry and switches the window to record mode.
void openentry(addressbook &w, int id)
{
    w.grid().clickrow(test::gridrowof(w, id));
}

QString stored(const ProgramFolder &folder, qint64 id, const char *field)
{
    return test::storedfield(folder, customerkind::address, id, QString::fromLatin1(field)).toString();
}

int entries(const ProgramFolder &folder)
{
    // Counts the rows straight from the address table, without going through the window.
    return folder.sqlvalue("address.mdb", R"(SELECT COUNT(*) FROM "table")").toInt();
}

double mm(double millimetres)
{
    // The value is narrowed to float before it is scaled by twipspermm. The printlist checks
    // compare printed positions exactly against these values.
    return double(float(millimetres) * twipspermm);
}

} // namespace

class tst_addressbook : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // QTest calls this after each test. Clearing the forwarder stops a lambda that captured a
        // finished test's local variable from being called again. Flushing deferred deletes
        // destroys closed forms before the next test starts.
        setmainwindowforwarder({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void views_data();
    void views();
    void gridcells();
    void usualentryshowswhole();
    void emptytable();
    void modes();
    void quicksearch_data();
    void quicksearch();
    void newaddress();
    void savestoresuncut();
    void deleteasks();
    void leaving_data();
    void leaving();
    void mainwindowbutton();
    void citylookup();
    void citynotfound();
    void printaddress();
    void printlist();
    void printlistcancelled();
};

void tst_addressbook::views_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QList<int>>("ids");
    // An empty view name means the window is left as it first loads.
    QTest::newRow("first load: last, first") << "" << QList<int>{2, 3, 4, 1};
    QTest::newRow("All Addresses: empty business names first") << "m_alladdresses" << QList<int>{3, 4, 2, 1};
}

void tst_addressbook::views()
{
    QFETCH(QString, view);
    QFETCH(QList<int>, ids);
    ProgramFolder folder;
    addfour(folder);
    add(folder, {{"id", 0}, {"last", "Zero"}}); // no entry of the book
    addressbook &w = form<addressbook>();
    if (!view.isEmpty())
        test::use(w, view.toLatin1().constData());
    QCOMPARE(test::recordnumbers(w), ids);
    QCOMPARE(w.windowTitle(), QString("Address Book"));
    QVERIFY(folder.dialogs().calls.isEmpty());
}

// Name is first and last only (no co-person rule, no middle name); blanks around stored texts go.
void tst_addressbook::gridcells()
{
    ProgramFolder folder;
    add(folder, {{"id", 7},
                 {"first", " Ann "},
                 {"middle", "Q"},
                 {"last", "Smith"},
                 {"businessname", "Smith & Co"},
                 {"address", "9 Elm St "},
                 {"city", "Okemos"},
                 {"state", "MI"},
                 {"zip", "48864"},
                 {"homephone", "555-0101"},
                 {"workphone", "555-0102"},
                 {"cellphone", "555-0103"}});
    add(folder, {{"id", 8}, {"last", "Lone"}});
    addressbook &w = form<addressbook>();
    QCOMPARE(gridrow(w, 0),
             (QStringList{"", "Name", "Business Name", "Address", "City State Zip", "Home Phone", "Work Phone"}));
    QCOMPARE(gridrow(w, 2),
             (QStringList{"7", "Ann Smith", "Smith & Co", "9 Elm St", "Okemos MI 48864", "555-0101", "555-0102"}));
    // Entry 8 sorts before Smith, so it is in row 1. Its empty parts still leave the joining
    // blanks: " Lone" for the name and two spaces for city, state and zip.
    QCOMPARE(gridrow(w, 1), (QStringList{"8", " Lone", "", "", "  ", "", ""}));
    // Widths are in twips, as the next test's division by 1440 shows. The id column is 1 twip
    // wide.
    const QList<int> widths{1, 2500, 2500, 2500, 2500, 1600, 1600};
    for (int col = 0; col < widths.size(); ++col)
        QCOMPARE(w.grid().colwidth(col), widths.at(col));
}

// A usual entry shows whole in every column, headers included, and the columns fit the window
// as it opens.
void tst_addressbook::usualentryshowswhole()
{
    ProgramFolder folder;
    add(folder, {{"id", 1},
                 {"first", "Margaret"},
                 {"last", "Whitmore"},
                 {"businessname", "Lakeside Property Group"},
                 {"address", "12345 North Harrison Ave"},
                 {"city", "San Bernardino"},
                 {"state", "CA"},
                 {"zip", "92401"},
                 {"homephone", "(517) 555-0101"},
                 {"workphone", "(517) 555-0182"}});
    addressbook &w = showaddressbook();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const FlexGrid &grid = w.grid();
    // A cell's text keeps the focus frame's margin plus one pixel on either side.
    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    int total = 0;
    for (int col = 1; col < grid.cols(); ++col) {
        // Converts twips to pixels. For example, 2500 twips at 96 dpi is 2500 * 96 / 1440 =
        // 166.67, which truncates to 166.
        const int pixels = grid.colwidth(col) * grid.logicalDpiX() / 1440;
        const QString cell = grid.textmatrix(1, col);
        QVERIFY2(grid.fontMetrics().horizontalAdvance(cell) + margins <= pixels, qPrintable(cell));
        QVERIFY2(grid.horizontalHeader()->sectionSizeHint(col) <= pixels, qPrintable(grid.textmatrix(0, col)));
        total += pixels;
    }
    // The visible columns together must fit the viewport, so the opened window needs no horizontal
    // scrolling.
    QVERIFY(total <= grid.viewport()->width());
}

void tst_addressbook::emptytable()
{
    ProgramFolder folder;
    addressbook &w = form<addressbook>();
    // An empty table still shows the header row and one blank row.
    QCOMPARE(w.grid().rows(), 2);
    QCOMPARE(gridrow(w, 1), QStringList(7, QString()));
    w.grid().clickrow(1); // the blank row opens nothing
    QVERIFY(w.gridmode());
}

// Exactly the elements the two modes switch; the File and Print menus and All Addresses never.
void tst_addressbook::modes()
{
    ProgramFolder folder;
    addfour(folder);
    addressbook &w = form<addressbook>();
    w.show();
    // In grid mode these three widgets are visible and the record-mode buttons below are hidden;
    // record mode reverses this.
    const QStringList gridwidgets{"f_customerlist", "Frame10", "Command1"};
    const QStringList recordwidgets{"Command18", "Command3", "Command4", "Command5", "Command6"};
    const QStringList griditems{"m_new", "m_search", "mimport", "m_exit", "m_printlist"};
    const QStringList recorditems{"m_delete", "m_save", "m_printaddress"};
    // check(true) asserts the grid-mode state, and check(false) asserts the record-mode state.
    auto check = [&](bool grid) {
        for (const QString &name : gridwidgets)
            QVERIFY2(w.control(name)->isVisible() == grid, qPrintable(name));
        for (const QString &name : recordwidgets)
            QVERIFY2(w.control(name)->isVisible() != grid, qPrintable(name));
        for (const QString &name : griditems)
            QVERIFY2(w.action(name)->isEnabled() == grid, qPrintable(name));
        for (const QString &name : recorditems)
            QVERIFY2(w.action(name)->isEnabled() != grid, qPrintable(name));
        QCOMPARE(w.menu("m_quicksearch")->menuAction()->isEnabled(), grid);
        QVERIFY(w.menu("m_file")->menuAction()->isEnabled());
        QVERIFY(w.menu("m_print")->menuAction()->isEnabled());
        QVERIFY(w.action("m_alladdresses")->isEnabled());
        // isHidden only reports an explicit hide, so this shows the frames are never hidden by
        // either mode, even while the whole window is not shown.
        QVERIFY(!w.control("Frame2")->isHidden());
        QVERIFY(!w.control("Frame1")->isHidden());
    };
    check(true);
    openentry(w, 3);
    check(false);
    QCOMPARE(w.text("last"), QString("Baker"));
    QCOMPARE(w.text("id"), QString("3"));
    // Command18 returns from the entry to the grid.
    test::use(w, "Command18");
    check(true);
}

void tst_addressbook::quicksearch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("byenter");
    QTest::addColumn<QList<int>>("ids");
    // Entry 5 is added by the test, and entries 1 and 3 are moved to East Lansing. For example,
    // "ole" matches Cole Al 4 and Cole Ann 1, and "[bc]a*" matches only Baker, the one last name
    // with a b or c followed by an a.
    QTest::newRow("both empty: every entry by last, first") << ""
                                                            << "" << false << QList<int>{2, 3, 4, 1, 5};
    QTest::newRow("part of the last name, by Enter") << "ole"
                                                     << "" << true << QList<int>{4, 1};
    QTest::newRow("a business name is not a name") << "Acme"
                                                   << "" << false << QList<int>{};
    QTest::newRow("a first name is not a name") << "Bob"
                                                << "" << true << QList<int>{};
    QTest::newRow("city, letter case ignored, by Enter") << ""
                                                         << "LANSING" << true << QList<int>{3, 1};
    QTest::newRow("name and city") << "  cole "
                                   << "Lansing" << false << QList<int>{1};
    QTest::newRow("a quote is an ordinary character") << "O'"
                                                      << "" << false << QList<int>{5};
    QTest::newRow("the matcher's patterns") << "[bc]a*"
                                            << "" << true << QList<int>{3};
}

// The view, with its typed values, stays the book's view: EXIT and a new load run it again.
void tst_addressbook::quicksearch()
{
    QFETCH(QString, name);
    QFETCH(QString, city);
    QFETCH(bool, byenter);
    QFETCH(QList<int>, ids);
    ProgramFolder folder;
    addfour(folder);
    add(folder, {{"id", 5}, {"first", "Pat"}, {"last", "O'Hara"}, {"city", "Okemos"}});
    folder.sql("address.mdb", R"(UPDATE "table" SET city = 'East Lansing' WHERE id IN (1, 3))");
    addressbook &w = form<addressbook>();
    auto *sname = qobject_cast<QLineEdit *>(w.control("sname"));
    auto *scity = qobject_cast<QLineEdit *>(w.control("scity"));
    sname->setText(name);
    scity->setText(city);
    // Enter goes to the city box when a city was typed, and to the name box otherwise.
    if (byenter)
        QTest::keyClick(city.isEmpty() ? sname : scity, Qt::Key_Return);
    else
        test::use(w, "Command2");
    QCOMPARE(test::recordnumbers(w), ids);
    QVERIFY(folder.dialogs().calls.isEmpty());
    // EXIT unloads the window. After the deferred delete, a new load must run the same search
    // again.
    test::use(w, "Command1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(test::recordnumbers(form<addressbook>()), ids);
}

// New stores an empty entry with the next id at once and shows it alone, without the arrows.
void tst_addressbook::newaddress()
{
    ProgramFolder folder;
    addfour(folder);
    addressbook &w = form<addressbook>();
    w.show();
    // The stored counter counts, not the one read at start-up.
    folder.sql("database.mdb", "UPDATE preference_table SET address_counter = 50");
    test::use(w, "m_new");
    QVERIFY(!w.gridmode());
    // The counter was 50, so the new entry takes 51 and the stored counter becomes 51.
    QCOMPARE(w.text("id"), QString("51"));
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT address_counter FROM preference_table").toInt(), 51);
    QCOMPARE(entries(folder), 5);
    for (const char *field : {"first", "last", "businessname", "city", "notes"})
        QCOMPARE(stored(folder, 51, field), QString());
    // Only the new entry is in the shared record list.
    QCOMPARE(state().address_rs.count(), 1);
    QVERIFY(w.button("Command18")->isVisible());
    for (const char *arrow : {"Command3", "Command4", "Command5", "Command6"})
        QVERIFY(!w.button(arrow)->isVisible());
    QVERIFY(folder.dialogs().calls.isEmpty());

    // Closing the window right away leaves the empty entry; the next load shows it first.
    w.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Still five entries, so closing keeps the empty entry.
    QCOMPARE(entries(folder), 5);
    // The empty entry's blank last name sorts before every other name.
    QCOMPARE(test::recordnumbers(form<addressbook>()).first(), 51);
}

// Save: no message, every box trimmed and nothing cut, line breaks stored as CR LF, by the id shown.
void tst_addressbook::savestoresuncut()
{
    ProgramFolder folder;
    addfour(folder);
    addressbook &w = form<addressbook>();
    openentry(w, 2);
    state().address_rs.movelast(); // the shared list elsewhere
    // 300 characters, so a cut to any shorter field length would show up in the stored text.
    const QString longname = QString(300, u'x');
    w.settext("businessname", "  " + longname + " ");
    w.settext("middle", "Quincy");
    w.settext("email", " bob@example.com ");
    w.settext("notes", "gate code 12\nbring keys");
    test::use(w, "m_save");
    QVERIFY(folder.dialogs().calls.isEmpty());
    QCOMPARE(stored(folder, 2, "businessname"), longname);
    QCOMPARE(stored(folder, 2, "middle"), QString("Quincy"));
    QCOMPARE(stored(folder, 2, "email"), QString("bob@example.com"));
    QCOMPARE(stored(folder, 2, "notes"), QString("gate code 12\r\nbring keys"));
    // Entry 1, which the shared list was moved onto, is left untouched: the save goes by the id
    // shown in the window.
    QCOMPARE(stored(folder, 1, "businessname"), QString("Zenith Title"));
    QVERIFY(!w.gridmode());
}

void tst_addressbook::deleteasks()
{
    ProgramFolder folder;
    addfour(folder);
    addressbook &w = form<addressbook>();
    openentry(w, 3);
    // Answering No keeps the entry and leaves the window in record mode.
    folder.dialogs().answers.enqueue(false);
    test::use(w, "m_delete");
    QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Delete Address?"});
    QVERIFY(!w.gridmode());
    QCOMPARE(entries(folder), 4);
    folder.dialogs().answers.enqueue(true);
    test::use(w, "m_delete");
    QVERIFY(w.gridmode());
    QCOMPARE(entries(folder), 3);
    // Entry 3 is gone and the first-load order of the rest stays the same.
    QCOMPARE(test::recordnumbers(w), (QList<int>{2, 4, 1}));
}

void tst_addressbook::leaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("unloaded");
    QTest::newRow("EXIT: unloaded, the last view again") << "Command1" << true;
    QTest::newRow("Exit: hidden, unchanged") << "m_exit" << false;
    QTest::newRow("close box: unloaded") << "close" << true;
}

// Every way out brings the main window forward; a window that was only hidden keeps its grid, which
// may be older than the table, while an unloaded one reads its view again.
void tst_addressbook::leaving()
{
    QFETCH(QString, how);
    QFETCH(bool, unloaded);
    ProgramFolder folder;
    addfour(folder);
    int forwards = 0;
    // Counts how many times the main window is brought forward.
    setmainwindowforwarder([&forwards] { ++forwards; });
    QPointer<addressbook> w = &showaddressbook();
    test::use(*w, "m_alladdresses");
    // The entry is added after the grid was read, so only a window that reloads its view shows id
    // 9. In All Addresses, id 9 sorts first because its business name is empty and "Added" comes
    // before Baker.
    add(folder, {{"id", 9}, {"last", "Added"}});
    if (how == "close")
        w->close();
    else
        test::use(*w, how.toLatin1().constData());
    QCOMPARE(forwards, 1);
    // Every way out hides the window; only an unloaded one is deleted once deferred deletes run.
    QVERIFY(w->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The QPointer becomes null only when the window has been deleted.
    QCOMPARE(w.isNull(), unloaded);
    addressbook &again = showaddressbook();
    QCOMPARE(test::recordnumbers(again), unloaded ? (QList<int>{9, 3, 4, 2, 1}) : (QList<int>{3, 4, 2, 1}));
}

// The main window's Address Book button loads the book on first use and afterwards only brings the
// loaded one forward, as the Exit menu left it.
void tst_addressbook::mainwindowbutton()
{
    ProgramFolder folder;
    addfour(folder);
    Form1 &main = form<Form1>();
    main.Command1->click();
    QPointer<addressbook> book = loadedform<addressbook>();
    QVERIFY(book && book->isVisible());
    // This typed text shows later that the same window instance was brought back.
    qobject_cast<QLineEdit *>(book->control("sname"))->setText("Ab");
    book->action("m_exit")->trigger();
    QVERIFY(book->isHidden());
    main.Command1->click();
    QCOMPARE(loadedform<addressbook>(), book.data());
    QVERIFY(book->isVisible());
    QCOMPARE(boxtext(book->control("sname")), QString("Ab"));
}

// Enter in the city box on the shipped rows: the first match fills city, state and zip, and the
// home phone box takes the focus.
void tst_addressbook::citylookup()
{
    ProgramFolder folder;
    addfour(folder);
    addressbook &w = showaddressbook();
    openentry(w, 1);
    // The window must be active so that setFocus and the focus check below work.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *city = qobject_cast<QLineEdit *>(w.box("city"));
    city->setFocus();
    // A partial name is enough, and the first match fills the boxes.
    city->setText("kalamaz");
    QTest::keyClick(city, Qt::Key_Return);
    QCOMPARE((QStringList{w.text("city"), w.text("state"), w.text("zip")}), (QStringList{"Kalamazoo", "MI", "49001"}));
    QCOMPARE(QApplication::focusWidget(), w.box("homephone"));
    QVERIFY(folder.dialogs().calls.isEmpty());
}

void tst_addressbook::citynotfound()
{
    ProgramFolder folder;
    addfour(folder);
    addressbook &w = form<addressbook>();
    openentry(w, 1);
    w.settext("city", "Nowhere Atall");
    w.settext("state", "ZZ");
    // Answering No to entering a new zip leaves city and state as typed and the zip box empty.
    folder.dialogs().answers.enqueue(false);
    QTest::keyClick(w.box("city"), Qt::Key_Return);
    QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Enter New Zip Code?"});
    QCOMPARE((QStringList{w.text("city"), w.text("state"), w.text("zip")}), (QStringList{"Nowhere Atall", "ZZ", ""}));
}

// The ten lines of the boxes as shown (unsaved edits included), size 11 in the printer's face, from
// the top-left corner one line apart; notes and id are not printed.
void tst_addressbook::printaddress()
{
    ProgramFolder folder;
    add(folder, {{"id", 1},
                 {"first", "Ann"},
                 {"last", "Smith"},
                 {"address", "9 Elm"},
                 {"city", "Okemos"},
                 {"state", "MI"},
                 {"zip", "48864"},
                 {"homephone", "555-0101"},
                 {"fax", "555-0109"},
                 {"notes", "not printed"}});
    // The recorder's face is Courier New at size 8, yet every text below prints at size 11 in that
    // face.
    RecordingBackend *recording = test::installrecordingprinter("Courier New", 8);
    addressbook &w = form<addressbook>();
    openentry(w, 1);
    w.settext("email", " ann@example.com "); // not saved
    test::use(w, "m_printaddress");
    QVERIFY(folder.dialogs().calls.isEmpty());
    QCOMPARE(recording->jobs, 1);
    const auto texts = test::operationsofkind(*recording, PrintOperation::Text);
    QStringList printed;
    for (const PrintOperation &op : texts) {
        printed << op.text;
        QCOMPARE(op.fontname, QString("Courier New"));
        QCOMPARE(op.fontsize, 11.0);
        QCOMPARE(op.at.x(), 0.0);
    }
    // Empty lines draw nothing: the business name's and the one before the phones.
    QCOMPARE(printed, (QStringList{"Ann  Smith", "9 Elm", "Okemos, MI 48864", "Home Phone: 555-0101",
                                   "Work Phone: ", "Cell Phone: ", "Fax: 555-0109", "Email: ann@example.com"}));
    const double line = (texts.at(1).at.y() - texts.at(0).at.y()) / 2;
    QCOMPARE(texts.at(0).at.y(), 0.0);
    QVERIFY(line > 0);
    QCOMPARE(texts.at(2).at.y(), 3 * line);
    QCOMPARE(texts.at(3).at.y(), 5 * line);
    QCOMPARE(texts.back().at.y(), 9 * line);
    // No new page, so the whole address fits on one page.
    QVERIFY(test::operationsofkind(*recording, PrintOperation::NewPage).empty());
}

// The grid's six columns at their places, bold header and rule on every page, landscape, then
// portrait again.
void tst_addressbook::printlist()
{
    ProgramFolder folder;
    // The two-digit padding (Smith01 to Smith60) makes the name order match the id order.
    for (int id = 1; id <= 60; ++id)
        add(folder, {{"id", id},
                     {"first", "Ann"},
                     {"last", QStringLiteral("Smith%1").arg(id, 2, 10, QLatin1Char('0'))},
                     {"businessname", "Acme"},
                     {"address", "9 Elm"},
                     {"city", "Okemos"},
                     {"state", "MI"},
                     {"zip", "48864"},
                     {"homephone", "555-0101"},
                     {"workphone", "555-0102"}});
    RecordingBackend *recording = test::installrecordingprinter();
    addressbook &w = form<addressbook>();
    test::use(w, "m_printlist");
    // No answer is queued, and the printing below shows the list still prints after the question.
    QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Print List?"});
    QCOMPARE(test::operationsofkind(*recording, PrintOperation::Begin).front().orientation,
             PrintOrientation::Landscape);
    // Column x positions at 20, 60, 100, 140, 180 and 210 millimetres.
    const QList<double> xs{mm(20), mm(60), mm(100), mm(140), mm(180), mm(210)};
    const QStringList header{"Name", "Business Name", "Address", "City State Zip", "Home Phone", "Work Phone"};
    const QStringList cells{"Ann Smith01", "Acme", "9 Elm", "Okemos MI 48864", "555-0101", "555-0102"};
    int headers = 0, rowcells = 0;
    double lasty = 0;
    for (const PrintOperation &op : test::operationsofkind(*recording, PrintOperation::Text)) {
        const QStringList &expected = op.bold ? header : cells;
        int &count = op.bold ? headers : rowcells;
        // Bold texts are headers. Only the first data row is compared by text, but every cell's x
        // position is checked through count % 6.
        if (op.bold || count < 6)
            QCOMPARE(op.text, expected.at(count % 6));
        QCOMPARE(op.at.x(), xs.at(count % 6));
        if (op.bold)
            QCOMPARE(op.at.y(), mm(15));
        else
            QVERIFY(op.at.y() >= mm(20) && op.at.y() < mm(185) + 1);
        // Keeps the y of each row's first cell, so after the loop it holds the last row's y.
        if (!op.bold && count % 6 == 0)
            lasty = op.at.y();
        ++count;
    }
    QCOMPARE(rowcells, 60 * 6);
    // Pages are the new-page operations plus one; 60 rows must take two pages.
    const int pages = int(test::operationsofkind(*recording, PrintOperation::NewPage).size()) + 1;
    QCOMPARE(pages, 2);
    QCOMPARE(headers, 6 * pages);
    // One rule is drawn per page, under its header.
    QCOMPARE(int(test::operationsofkind(*recording, PrintOperation::Line).size()), pages);
    QVERIFY(lasty < mm(185));
    // After the job, the printer is back in portrait.
    QCOMPARE(printer().orientation(), PrintOrientation::Portrait);
}

void tst_addressbook::printlistcancelled()
{
    ProgramFolder folder;
    addfour(folder);
    RecordingBackend *recording = test::installrecordingprinter();
    // Starting in landscape shows that a cancelled print leaves the orientation as it was.
    printer().setorientation(PrintOrientation::Landscape);
    addressbook &w = form<addressbook>();
    // Answering No means no job starts.
    folder.dialogs().answers.enqueue(false);
    test::use(w, "m_printlist");
    QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Print List?"});
    QCOMPARE(recording->jobs, 0);
    QCOMPARE(printer().orientation(), PrintOrientation::Landscape);
}

QTEST_MAIN(tst_addressbook)
#include "tst_addressbook.moc"
