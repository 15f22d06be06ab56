// The record-window component on its own, over a small window shaped like the address book: the two
// modes, New, Save, Close, Delete, navigation by the shown id, a record deleted elsewhere, and what
// the later windows add (boxes of another name, label fields, row and New hooks, plain views that find
// nothing, a close box that leaves the main window alone).

#include "core/recordwindow/recordwindow.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/windowservices.h"
#include "helddatabase.h"
#include "programfolder.h"
#include "recordfixture.h"
#include "recordwindowkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace keldo;
using test::ProgramFolder;

namespace {

const QString noneview = QStringLiteral("SELECT * FROM \"table\" WHERE last = 'Nobody' ORDER BY last, first");

RecordSetup booksetup(bool closeboxforward)
{
    RecordSetup s;
    s.kind = customerkind::address;
    s.name = QStringLiteral("book");
    s.designcaption = QStringLiteral("Book");
    s.defaultview = View{QStringLiteral("SELECT * FROM \"table\" ORDER BY last, first"), {}};
    s.fields = {
        {QStringLiteral("first"), TakeRule::LongText, 0, ShowRule::Text, false},
        {QStringLiteral("last"), TakeRule::LongText, 0, ShowRule::Text, false},
        {QStringLiteral("city"), TakeRule::LongText, 0, ShowRule::Text, false},
        {QStringLiteral("state"), TakeRule::LongText, 0, ShowRule::Text, false},
        {QStringLiteral("email"), TakeRule::LongText, 0, ShowRule::Text, false},
        {QStringLiteral("notes"), TakeRule::LongText, 0, ShowRule::Text, true},
        {QStringLiteral("id"), TakeRule::Key, 0, ShowRule::SignedKey, false},
    };
    s.fieldboxes = {{QStringLiteral("state"), QStringLiteral("state_0")}};
    s.clearorder = {"first", "last", "city", "state_0", "email", "notes", "id"};
    s.listcaption = QStringLiteral("Address List");
    s.gridfields = {"first", "last", "city", "zip"};
    s.columns = {
        {QStringLiteral("Name"), 3000,
         [](const GridRow &r) { return r.text(QStringLiteral("first")) + u' ' + r.text(QStringLiteral("last")); }},
        {QStringLiteral("City"), 2000, [](const GridRow &r) { return r.text(QStringLiteral("city")); }},
    };
    s.menus = {{QStringLiteral("m_file"),
                QStringLiteral("&File"),
                {{QStringLiteral("m_new"), QStringLiteral("New Address")},
                 {QStringLiteral("m_delete"), QStringLiteral("Delete Address")},
                 {QStringLiteral("m_save"), QStringLiteral("Save Address")},
                 {QStringLiteral("m_exit"), QStringLiteral("Exit")}}},
               {QStringLiteral("m_quicksearch"),
                QStringLiteral("&Quick Search"),
                {{QStringLiteral("m_none"), QStringLiteral("Nobody")}}}};
    s.gridmode = {"Command1", "Frame10", "f_customerlist", "m_new", "m_exit", "m_quicksearch"};
    s.recordmode = {"Command18", "Command3", "Command4", "Command5", "Command6", "m_delete", "m_save"};
    s.exitbutton = QStringLiteral("Command1");
    s.closebutton = QStringLiteral("Command18");
    s.closecaption = QStringLiteral("Close Customer");
    s.navbuttons = {QStringLiteral("Command3"), QStringLiteral("Command4"), QStringLiteral("Command5"),
                    QStringLiteral("Command6")};
    s.searchbutton = QStringLiteral("Command2");
    s.newitem = QStringLiteral("m_new");
    s.saveitem = QStringLiteral("m_save");
    s.deleteitem = QStringLiteral("m_delete");
    s.exititem = QStringLiteral("m_exit");
    s.closeboxforward = closeboxforward;
    s.savedmessage = QStringLiteral("Address Saved");
    s.deletequestion = QStringLiteral("Delete Address?");
    return s;
}

// The window under test: a few boxes, a label field, a control-array box, and the hooks counted.
class book : public RecordWindow {
public:
    explicit book(bool closeboxforward = true) : RecordWindow(booksetup(closeboxforward))
    {
        auto *layout = new QVBoxLayout(recordframe());
        for (const char *name : {"first", "last", "city", "state_0"})
            layout->addWidget(textbox(QString::fromLatin1(name)));
        layout->addWidget(fieldlabel(QStringLiteral("email")));
        layout->addWidget(memo(QStringLiteral("notes")));
        textbox(QStringLiteral("id"))->hide();
        layout->addLayout(recordbuttonrow());
        wire(QStringLiteral("m_none"), [this] { showview(View{noneview, {}}, QStringLiteral("No Addresses Found")); });
        load();
    }

    int clears = 0;
    QString cityatnewdefaults;
    int rowcount = 0;
    double ziptotal = 0;
    int everyrecord = -1; // what the last fill said of its rows: 1 every record of the view, 0 not
    QString searched;

protected:
    void afterclearform() override { ++clears; }
    void afternewdefaults() override
    {
        // A default that the first write must already hold.
        settext(QStringLiteral("city"), QStringLiteral("Springfield"));
        cityatnewdefaults = text(QStringLiteral("city"));
    }
    void beforegridrows() override
    {
        rowcount = 0;
        ziptotal = 0;
    }
    void gridrow(const GridRow &row) override
    {
        ++rowcount;
        ziptotal += readnumber(row.text(QStringLiteral("zip")));
    }
    void aftergridrows(bool all) override { everyrecord = all ? 1 : 0; }
    void quicksearch() override { searched = boxtext(control(QStringLiteral("sname"))); }
};

void add(const ProgramFolder &folder, int id, const QString &last, const QString &zip = {})
{
    test::addrecord(folder, customerkind::address,
                    {{"id", id}, {"first", "Ann"}, {"last", last}, {"city", "Town"}, {"zip", zip}});
}

} // namespace

class TestRecordWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { setmainwindowforwarder({}); }
    void modes();
    void newsaveclose();
    void navigationfollowstheshownid();
    void recorddeletedelsewhere();
    void recordgonebeforeitopens_data();
    void recordgonebeforeitopens();
    void lockedtablekeepstheedits_data();
    void lockedtablekeepstheedits();
    void deleteasks();
    void boxesofanothername();
    void rowhookseesthewholeview();
    void gridcellsfromthefill();
    void plainviewthatfindsnothing();
    void leaving_data();
    void leaving();
    void quicksearchwiring();
    void showrules_data();
    void showrules();
    void settextshowsthestart();
};

void TestRecordWindow::modes()
{
    ProgramFolder folder;
    add(folder, 1, "Able");
    book w;
    w.show();
    QCOMPARE(w.objectName(), QString("book"));
    QVERIFY(w.gridmode());
    QVERIFY(w.button("Command1")->isVisible());
    QVERIFY(!w.button("Command18")->isVisible());
    QVERIFY(w.action("m_new")->isEnabled());
    QVERIFY(!w.action("m_save")->isEnabled());
    w.grid().clickrow(1);
    QVERIFY(!w.gridmode());
    QVERIFY(!w.button("Command1")->isVisible());
    QVERIFY(w.button("Command18")->isVisible());
    QVERIFY(w.button("Command3")->isVisible());
    QVERIFY(!w.action("m_new")->isEnabled());
    QVERIFY(w.action("m_save")->isEnabled());
    QCOMPARE(w.text("last"), QString("Able"));
    QCOMPARE(w.text("id"), QString(" 1"));
}

// New takes the next id, writes the record at once with its defaults, and Close saves the edits.
void TestRecordWindow::newsaveclose()
{
    ProgramFolder folder;
    folder.sql("database.mdb", "UPDATE preference_table SET address_counter = 5");
    QVERIFY(loadpreferences());
    book w;
    w.show();
    const int clears = w.clears;
    test::use(w, "m_new");
    QVERIFY(!w.gridmode());
    QCOMPARE(w.clears, clears + 1);
    QCOMPARE(w.text("id"), QString(" 6"));
    QVERIFY(!w.button("Command3")->isVisible()); // no navigation on a new record
    QCOMPARE(test::storedfield(folder, customerkind::address, 6, "city").toString(), QString("Springfield"));
    QCOMPARE(folder.sqlvalue("database.mdb", "SELECT address_counter FROM preference_table").toInt(), 6);

    w.settext("last", "  Baker ");
    w.settext("notes", "one\ntwo");
    test::use(w, "m_save");
    QCOMPARE(folder.dialogs().calls.last().text, QString("Address Saved"));
    QCOMPARE(test::storedfield(folder, customerkind::address, 6, "last").toString(), QString("Baker"));
    QCOMPARE(test::storedfield(folder, customerkind::address, 6, "notes").toString(), QString("one\r\ntwo"));
    w.settext("first", "Bea");
    test::use(w, "Command18");
    QVERIFY(w.gridmode());
    QCOMPARE(test::gridnumbers(w), QList<int>{6});
    QCOMPARE(w.grid().textmatrix(1, 1), QString("Bea Baker"));
}

// The arrows start from the record on screen, wherever another window left the shared list, and
// the record on screen is saved first.
void TestRecordWindow::navigationfollowstheshownid()
{
    ProgramFolder folder;
    add(folder, 1, "Able");
    add(folder, 2, "Baker");
    add(folder, 3, "Cole");
    book w;
    w.grid().clickrow(test::gridrowof(w, 2));
    state().address_rs.movelast(); // another window moves the list
    w.settext("first", "Edited");
    test::use(w, "Command5"); // next
    QCOMPARE(w.text("last"), QString("Cole"));
    QCOMPARE(test::storedfield(folder, customerkind::address, 2, "first").toString(), QString("Edited"));
    QCOMPARE(test::storedfield(folder, customerkind::address, 3, "first").toString(), QString("Ann"));
    test::use(w, "Command5"); // at the end it stays
    QCOMPARE(w.text("last"), QString("Cole"));
    test::use(w, "Command3"); // first
    QCOMPARE(w.text("last"), QString("Able"));
    test::use(w, "Command4"); // before the first it stays
    QCOMPARE(w.text("last"), QString("Able"));
    test::use(w, "Command6"); // last
    QCOMPARE(w.text("last"), QString("Cole"));
}

// A record deleted by another window cannot be saved; it is said, nothing is written anew, and Close
// leaves it for the grid.
void TestRecordWindow::recorddeletedelsewhere()
{
    ProgramFolder folder;
    add(folder, 1, "Able");
    add(folder, 2, "Baker");
    book w;
    w.grid().clickrow(test::gridrowof(w, 1));
    folder.sql("address.mdb", R"(DELETE FROM "table" WHERE id = 1)");
    w.settext("last", "Changed");
    test::use(w, "m_save");
    QCOMPARE(folder.dialogs().calls.last().text, QString("That Address Does Not Exist"));
    test::use(w, "Command18");
    QVERIFY(w.gridmode());
    QCOMPARE(test::gridnumbers(w), QList<int>{2});
    QCOMPARE(folder.sqlvalue("address.mdb", R"(SELECT COUNT(*) FROM "table")").toInt(), 1);
}

// A record deleted elsewhere after the grid listed it: a click on its row, or an arrow onto it, says it
// is gone and never opens it as an empty record, which Close would try to write.
void TestRecordWindow::recordgonebeforeitopens_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("grid click") << QStringLiteral("grid");
    QTest::newRow("next") << QStringLiteral("Command5");
}

void TestRecordWindow::recordgonebeforeitopens()
{
    QFETCH(QString, way);
    ProgramFolder folder;
    add(folder, 1, "Able");
    add(folder, 2, "Baker");
    book w;
    if (way != QLatin1String("grid"))
        w.grid().clickrow(test::gridrowof(w, 1));
    folder.sql("address.mdb", R"(DELETE FROM "table" WHERE id = 2)");
    if (way == QLatin1String("grid"))
        w.grid().clickrow(test::gridrowof(w, 2));
    else
        test::use(w, way);
    QCOMPARE(folder.dialogs().texts(), QStringList{"Message: That Address Does Not Exist"});
    QCOMPARE(w.gridmode(), way == QLatin1String("grid"));
    if (!w.gridmode()) {
        QCOMPARE(w.text("last"), QString("Able"));
        test::use(w, "Command18");
    }
    QCOMPARE(folder.dialogs().calls.size(), 1);
    QCOMPARE(folder.sqlvalue("address.mdb", R"(SELECT group_concat(id || last) FROM "table")").toString(),
             QString("1Able"));
}

// A table another program holds locked cannot be read or written: the save says so, and the window
// stays on the record with the edits rather than taking the record for gone.
void TestRecordWindow::lockedtablekeepstheedits_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Close") << QStringLiteral("Command18");
    QTest::newRow("next") << QStringLiteral("Command5");
    QTest::newRow("Save") << QStringLiteral("m_save");
}

void TestRecordWindow::lockedtablekeepstheedits()
{
    QFETCH(QString, way);
    ProgramFolder folder;
    add(folder, 1, "Able");
    add(folder, 2, "Baker");
    book w;
    w.grid().clickrow(test::gridrowof(w, 1));
    w.settext("last", "Typed");
    {
        const test::HeldDatabase held(state().address_db);
        test::use(w, way);
    }
    const auto &said = folder.dialogs().calls.last();
    QCOMPARE(said.title, QString("Error"));
    QVERIFY2(said.text.startsWith("KELDO could not save the address in address.mdb"), qPrintable(said.text));
    QVERIFY(!w.gridmode());
    QCOMPARE(w.text("id").trimmed(), QString("1"));
    QCOMPARE(w.text("last"), QString("Typed"));

    // Once the lock is gone the same step saves.
    test::use(w, way);
    QCOMPARE(test::storedfield(folder, customerkind::address, 1, "last").toString(), QString("Typed"));
}

void TestRecordWindow::deleteasks()
{
    ProgramFolder folder;
    add(folder, 1, "Able");
    add(folder, 2, "Baker");
    book w;
    w.grid().clickrow(test::gridrowof(w, 2));
    folder.dialogs().answers.enqueue(false);
    test::use(w, "m_delete");
    QCOMPARE(folder.dialogs().calls.last().text, QString("Delete Address?"));
    QVERIFY(!w.gridmode());
    folder.dialogs().answers.enqueue(true);
    test::use(w, "m_delete");
    QVERIFY(w.gridmode());
    QCOMPARE(test::gridnumbers(w), QList<int>{1});
    QCOMPARE(folder.sqlvalue("address.mdb", R"(SELECT COUNT(*) FROM "table")").toInt(), 1);
}

// A field edited in a box of another name (a control array), and a field shown in a label, go both
// ways.
void TestRecordWindow::boxesofanothername()
{
    ProgramFolder folder;
    test::addrecord(folder, customerkind::address,
                    {{"id", 1}, {"last", "Able"}, {"state", "OH"}, {"email", "ann@example.com"}});
    book w;
    w.grid().clickrow(1);
    QCOMPARE(w.text("state_0"), QString("OH"));
    QCOMPARE(qobject_cast<QLabel *>(w.box("email"))->text(), QString("ann@example.com"));
    w.settext("state_0", "IN");
    w.settext("email", "bea@example.com"); // what the window put into its label
    QVERIFY(w.saverecord());
    QCOMPARE(test::storedfield(folder, customerkind::address, 1, "state").toString(), QString("IN"));
    QCOMPARE(test::storedfield(folder, customerkind::address, 1, "email").toString(), QString("bea@example.com"));
}

// The row hook sees every record of the view each time the grid fills, from a fresh start, and is
// told afterwards whether those were all of them.
void TestRecordWindow::rowhookseesthewholeview()
{
    ProgramFolder folder;
    add(folder, 1, "Able", "10");
    add(folder, 2, "Baker", "20.5");
    add(folder, 3, "Cole");
    book w;
    QCOMPARE(w.rowcount, 3);
    QCOMPARE(w.ziptotal, 30.5);
    QCOMPARE(w.everyrecord, 1);
    w.setview(View{QStringLiteral("SELECT * FROM \"table\" WHERE id > ?"), {1}});
    QCOMPARE(w.rowcount, 2);
    QCOMPARE(w.ziptotal, 20.5);
    w.creategrid();
    QCOMPARE(w.rowcount, 2);
    QCOMPARE(w.everyrecord, 1);
    // A read that stops at its second row (an integer overflow); one that cannot start leaves the grid
    // and its hooks as they were.
    w.setview(View{QStringLiteral("SELECT * FROM \"table\" WHERE CASE WHEN id = 2 THEN abs(-9223372036854775808) "
                                  "ELSE id END > ? ORDER BY id"),
                   {0}});
    QCOMPARE(w.rowcount, 1);
    QCOMPARE(w.everyrecord, 0);
    w.rowcount = -1;
    QVERIFY(!w.setview(View{QStringLiteral("SELECT * FROM nothing"), {}}));
    QCOMPARE(w.rowcount, -1);
    QCOMPARE(test::gridnumbers(w), QList<int>{1});
}

// Cells are made from the values the fill read (not read again), as the view draws them; a cell set
// by hand, a removed row and a row added after the fill keep the other rows' texts.
void TestRecordWindow::gridcellsfromthefill()
{
    ProgramFolder folder;
    add(folder, 1, "Able");
    add(folder, 2, "Baker\tJr");
    add(folder, 3, "Cole");
    book w;
    FlexGrid &g = w.grid();
    QCOMPARE(g.rows(), 4);
    QCOMPARE(g.textmatrix(2, 1), QString("Ann Baker Jr"));
    test::addrecord(folder, customerkind::address, {{"id", 4}, {"first", "Dee"}, {"last", "Dunn"}});
    folder.sql("address.mdb", R"(UPDATE "table" SET city = 'Elsewhere' WHERE id = 1)");
    QCOMPARE(g.textmatrix(1, 2), QString("Town"));
    const QModelIndex cell = g.grid().index(2, 1);
    QCOMPARE(g.grid().data(cell).toString(), QString("Ann Cole"));
    QCOMPARE(g.grid().data(cell.siblingAtColumn(0)).toString(), QString("3"));
    QCOMPARE(g.textmatrix(1, 3), QString());

    g.setrow(1);
    g.setcol(2);
    g.settext("Here");
    QCOMPARE(g.textmatrix(1, 2), QString("Here"));
    QCOMPARE(g.textmatrix(1, 1), QString("Ann Able"));
    g.removeitem(2);
    g.additem("9\tZed Zee\tNowhere");
    QCOMPARE(test::gridnumbers(w), QList<int>({1, 3, 9}));
    QCOMPARE(g.textmatrix(2, 1), QString("Ann Cole"));
    QCOMPARE(g.textmatrix(3, 2), QString("Nowhere"));

    w.cleargrid();
    w.creategrid();
    QCOMPARE(test::gridnumbers(w), QList<int>({1, 2, 3, 4}));
    QCOMPARE(g.textmatrix(1, 2), QString("Elsewhere"));
    QCOMPARE(g.textmatrix(4, 1), QString("Dee Dunn"));
}

// A plain view that finds nothing says so and puts the previous view back.
void TestRecordWindow::plainviewthatfindsnothing()
{
    ProgramFolder folder;
    add(folder, 1, "Able");
    book w;
    const View before = state().address_sql;
    test::use(w, "m_none");
    QCOMPARE(folder.dialogs().calls.last().title, QString("Message"));
    QCOMPARE(folder.dialogs().calls.last().text, QString("No Addresses Found"));
    QCOMPARE(state().address_sql, before);
    QCOMPARE(test::gridnumbers(w), QList<int>{1});
    QCOMPARE(state().address_rs.count(), 1);
}

void TestRecordWindow::leaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closeboxforward");
    QTest::addColumn<bool>("forwarded");
    QTest::addColumn<bool>("unloaded");
    QTest::newRow("EXIT") << "Command1" << false << true << true;
    QTest::newRow("Exit menu") << "m_exit" << true << true << false;
    QTest::newRow("close box") << "close" << true << true << true;
    QTest::newRow("close box, main window left alone") << "close" << false << false << true;
}

// Leaving unloads or hides the window, and brings the main window forward unless the window says not.
void TestRecordWindow::leaving()
{
    QFETCH(QString, how);
    QFETCH(bool, closeboxforward);
    QFETCH(bool, forwarded);
    QFETCH(bool, unloaded);
    ProgramFolder folder;
    int forwards = 0;
    setmainwindowforwarder([&forwards] { ++forwards; });
    QPointer<book> w = new book(closeboxforward);
    w->show();
    if (how == "close")
        w->close();
    else
        test::use(*w, how.toLatin1().constData());
    QCOMPARE(forwards, forwarded ? 1 : 0);
    QVERIFY(w->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(w.isNull(), unloaded);
    delete w.data();
}

void TestRecordWindow::quicksearchwiring()
{
    ProgramFolder folder;
    book w;
    auto *name = qobject_cast<QLineEdit *>(w.control("sname"));
    name->setText("Smith");
    test::use(w, "Command2");
    QCOMPARE(w.searched, QString("Smith"));
    name->setText("Jones");
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(w.searched, QString("Jones"));
}

void TestRecordWindow::showrules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    const int shortnumber = int(ShowRule::ShortNumber), key = int(ShowRule::SignedKey), money = int(ShowRule::Money);
    QTest::newRow("half") << shortnumber << QVariant(0.5) << ".5";
    QTest::newRow("two and a half") << shortnumber << QVariant(2.5) << "2.5";
    QTest::newRow("whole") << shortnumber << QVariant(1500) << "1500";
    QTest::newRow("zero") << shortnumber << QVariant(0) << "";
    QTest::newRow("negative") << shortnumber << QVariant(-2) << "-2";
    QTest::newRow("negative half") << shortnumber << QVariant(-0.5) << "-.5";
    QTest::newRow("large") << shortnumber << QVariant(1e16) << "10000000000000000";
    QTest::newRow("cents above a million") << shortnumber << QVariant(1000000.07) << "1000000.07";
    QTest::newRow("at most fifteen digits") << shortnumber << QVariant(0.1 + 0.2) << ".3";
    QTest::newRow("number as stored") << int(ShowRule::Number) << QVariant(1234567.89) << "1234567.89";
    QTest::newRow("number, all its digits") << int(ShowRule::Number) << QVariant(0.1 + 0.2) << "0.30000000000000004";
    QTest::newRow("id") << key << QVariant(12) << " 12";
    QTest::newRow("money") << money << QVariant(1299.5) << "1299.50";
    QTest::newRow("money zero") << money << QVariant(0) << "0.00";
    QTest::newRow("money negative") << money << QVariant(-100) << "-100.00";
    QTest::newRow("money rounds half away") << money << QVariant(0.125) << "0.13";
    QTest::newRow("no negative zero") << money << QVariant(-0.001) << "0.00";
    QTest::newRow("money no value") << money << QVariant() << "";
}

void TestRecordWindow::showrules()
{
    QFETCH(int, rule);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    const FieldBinding binding{QStringLiteral("f"), TakeRule::Number, 0, ShowRule(rule), false};
    QCOMPARE(showvalue(binding, stored), shown);
}

// A loaded text longer than its box shows its beginning, in a line box and an editable combo alike.
void TestRecordWindow::settextshowsthestart()
{
    const QString text = QStringLiteral("1200 Westmore-Kensington Boulevard, Apartment 14");
    QLineEdit line;
    line.setText(QStringLiteral("typed"));
    QCOMPARE(line.cursorPosition(), 5);
    setboxtext(&line, text);
    QCOMPARE(line.text(), text);
    QCOMPARE(line.cursorPosition(), 0);
    QComboBox combo;
    combo.setEditable(true);
    setboxtext(&combo, text);
    QCOMPARE(combo.currentText(), text);
    QCOMPARE(combo.lineEdit()->cursorPosition(), 0);
}

QTEST_MAIN(TestRecordWindow)
#include "tst_recordwindow.moc"
