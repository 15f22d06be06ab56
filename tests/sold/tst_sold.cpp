// The sold window: modes, grid with its totals and averages, the sold record's money rules, saving
// by the shown id, New and Close with the birthday reminders, and opening a sale from outside.

#include "core/storage/clock.h"
#include "core/storage/preferences.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/windowservices.h"
#include "office/form1.h"
#include "scheduling/generalmessage.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagestore.h"
#include "sold/salesstore.h"
#include "sold/sold.h"
#include "sold/soldrec.h"
#include "sold/soldtotals.h"
#include "sold/soldviews.h"
#include "support/decimalsum.h"
#include "support/focusselection.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/recordwindowkit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <array>
#include <limits>
#include <random>

using namespace keldo;
using namespace keldo::test;

namespace {

// The sold database in the test folder, which the direct SQL updates below target.
const QString solddb = QStringLiteral("sold.mdb");
const QString messagedb = QStringLiteral("messagedata.mdb");

// A sale written straight into the copy: the fields given, the rest as the schema defaults them.
void addsale(const ProgramFolder &folder, int id, const QString &last, const QString &datesold,
             const QVariantMap &more = {})
{
    // The given fields come first. The id, last name, sale date and last-contact date always
    // overwrite them, while the first name is only a default.
    QVariantMap fields = more;
    fields.insert(QStringLiteral("id"), id);
    if (!fields.contains(QStringLiteral("first")))
        fields.insert(QStringLiteral("first"), QStringLiteral("Ann"));
    fields.insert(QStringLiteral("last"), last);
    fields.insert(QStringLiteral("datesold"), datesold);
    // The last contact date is set to the sale date, so every sale starts with a valid one; the
    // validation test empties it to see it refused.
    fields.insert(QStringLiteral("datelastcontact"), datesold);
    test::addrecord(folder, customerkind::sold, fields);
}

// Adds the four amounts to the extra fields, overwriting any of the same name. The map is taken by
// value, so the caller's map is left as it was.
QVariantMap money(double price, double commission, double expenses, double net, QVariantMap more = {})
{
    more.insert(QStringLiteral("sellingprice"), price);
    more.insert(QStringLiteral("commission"), commission);
    more.insert(QStringLiteral("expenses"), expenses);
    more.insert(QStringLiteral("netcommission"), net);
    return more;
}

// Buyer1 to Buyer3 sold in February 2025: sale n at 100n, commission 10n, expenses n, net 9n.
void addthreesales(const ProgramFolder &folder)
{
    // Three sales: prices 100, 200 and 300, so the totals are 600, 60, 6 and 54.
    for (int id = 1; id <= 3; ++id)
        addsale(folder, id, QStringLiteral("Buyer%1").arg(id), QStringLiteral("2025-02-0%1").arg(id),
                money(100 * id, 10 * id, id, 9 * id));
}

// Reads a sale's field from the database, not from the window, so it shows what a save actually
// wrote.
QVariant stored(const ProgramFolder &folder, int id, const QString &field)
{
    return test::storedfield(folder, customerkind::sold, id, field);
}

// The text of the window's label with the given object name.
QString label(const sold &w, const char *name)
{
    return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// The nine labels in the order the expected lists use: the count, the four totals, then the four
// averages.
QStringList shownmoney(const sold &w)
{
    QStringList out;
    for (const char *name : {"ttsold", "ttsales", "ttcom", "ttexp", "ttnet", "aasales", "aacom", "aaexp", "aanet"})
        out << label(w, name);
    return out;
}

// Opens the sale's row into record mode and checks that the id box shows that sale.
void opensale(sold &w, int id)
{
    openrow(w, id);
    QCOMPARE(w.text(QStringLiteral("id")), QString::number(id));
}

// The named box as a line edit; `qobject_cast` gives null if the box is another kind of widget.
QLineEdit *line(sold &w, const char *name)
{
    return qobject_cast<QLineEdit *>(w.box(QString::fromLatin1(name)));
}

// Writes the three preference columns, then reloads them so the shared state sees them. Callers
// pass the reminder years, the schedule and the customer days as `p_bday`, `p_bdayschedule` and
// `p_customer`.
void setpreferences(const ProgramFolder &folder, const QString &years, int schedule, const QString &customerdays)
{
    folder.sql(QStringLiteral("database.mdb"),
               QStringLiteral("UPDATE preference_table SET p_bday = ?, p_bdayschedule = ?, p_customer = ?"),
               {years, schedule, customerdays});
    QVERIFY(loadpreferences());
}

// The texts of every stored message, in the order the fixture reads them.
QStringList messagetexts()
{
    QStringList texts;
    for (const test::StoredMessage &m : test::readmessages())
        texts << m.text;
    return texts;
}

} // namespace

// Tests the sold window itself: its modes, its grid and totals, its saving rules and its links to
// the message windows.
class tst_sold : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void render();
    void firstloadandmodes();
    void totals_data();
    void totals();
    void totalsofaview_data();
    void totalsofaview();
    void totalsofeveryview_data();
    void totalsofeveryview();
    void totalsoftextorastoppedread_data();
    void totalsoftextorastoppedread();
    void averagesofcents();
    void gridcells_data();
    void gridcells();
    void moneyanddatecolumnswiden_data();
    void moneyanddatecolumnswiden();
    void numbersasstored_data();
    void numbersasstored();
    void moneyrules_data();
    void moneyrules();
    void netfollowsboxesbeforesave();
    void validation_data();
    void validation();
    void savebyshownidafterlistmoved();
    void failedcheckkeepsedits();
    void dateviews_data();
    void dateviews();
    void flagpasses();
    void quicksearchkeys();
    void newandclose();
    void newrecordflagbelongstonewsale();
    void summaryandschedulemessage();
    void leaving();
    void openbyidfrommessage();
    void selectonfocus();
};

// Runs after every test. Unloads the sold window and then flushes the pending deletions, so the
// next test's `form<sold>()` builds a new window.
void tst_sold::cleanup()
{
    unloadform<sold>();
    flushdeletes();
}

// Saves images of the grid and of the open record to the temp folder. It only checks that both
// images could be saved.
void tst_sold::render()
{
    ProgramFolder folder;
    addsale(folder, 1, QStringLiteral("Smith"), QStringLiteral("2025-03-01"),
            money(250000, 7500, 1200.5, 6299.5,
                  {{QStringLiteral("soldaddress"), QStringLiteral("12 Elm Street")},
                   {QStringLiteral("soldcity"), QStringLiteral("Springfield")},
                   {QStringLiteral("agency2"), 1}}));
    sold &w = form<sold>();
    w.show();
    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("sold-grid.png"))));
    opensale(w, 1);
    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("sold-record.png"))));
    unloadform<sold>();
}

// An empty folder, so this checks the design of the window and its menus without any sales.
void tst_sold::firstloadandmodes()
{
    ProgramFolder folder;
    sold &w = form<sold>();
    QCOMPARE(w.objectName(), QStringLiteral("sold"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Homes Sold this Year: Quick Search for Others"));
    QCOMPARE(w.listframe()->title(), QStringLiteral("Sold Homes"));
    QCOMPARE(w.button(QStringLiteral("Command5"))->text(), QStringLiteral("&Close Listing"));
    // The window has no Save menu item at all.
    QVERIFY(!w.action(QStringLiteral("m_savecustomer")));
    QVERIFY(w.gridmode());
    // Grid mode: the list menus on, the record menus off, the totals shown.
    for (const char *on : {"m_newcustomer", "m_searchcustomer", "m_import", "m_exit", "m_printlist", "m_printlabels"})
        QVERIFY2(w.action(QString::fromLatin1(on))->isEnabled(), on);
    for (const char *off : {"m_deletecustomer", "m_printcustomer"})
        QVERIFY2(!w.action(QString::fromLatin1(off))->isEnabled(), off);
    // Printing letters stays on in grid mode along with the list menus.
    QVERIFY(w.action(QStringLiteral("m_printletters"))->isEnabled());
    // Follow-up is off in grid mode; it is on in record mode, as shown below.
    QVERIFY(!w.menu(QStringLiteral("m_followup"))->menuAction()->isEnabled());
    QVERIFY(!w.control(QStringLiteral("Frame9_0"))->isHidden());
    QVERIFY(!w.control(QStringLiteral("Frame9_1"))->isHidden());
    // The combos are filled from the pick lists.
    QVERIFY(qobject_cast<QComboBox *>(w.box(QStringLiteral("customersource")))->count() > 0);

    // Switches the controls to record mode without opening a sale. The totals frame, `Frame10` and
    // `Command10` hide, Close Listing shows, follow-up turns on, and quick search and import turn
    // off.
    w.showformbuttons();
    QVERIFY(w.control(QStringLiteral("Frame9_0"))->isHidden());
    QVERIFY(w.control(QStringLiteral("Frame10"))->isHidden());
    QVERIFY(w.control(QStringLiteral("Command10"))->isHidden());
    QVERIFY(!w.button(QStringLiteral("Command5"))->isHidden());
    QVERIFY(w.menu(QStringLiteral("m_followup"))->menuAction()->isEnabled());
    QVERIFY(!w.menu(QStringLiteral("m_quicksearch"))->menuAction()->isEnabled());
    QVERIFY(!w.action(QStringLiteral("m_import"))->isEnabled());
}

void tst_sold::totals_data()
{
    QTest::addColumn<QList<QVariantMap>>("sales");
    QTest::addColumn<bool>("cleared"); // shown by a view after cleargrid, not by the first load
    QTest::addColumn<QStringList>("expected");
    // With one sale, each average equals its total.
    QTest::newRow("one sale") << QList<QVariantMap>{money(500, 30, 5, 25)} << false
                              << QStringList{"1",      "500.00", "30.00", "5.00", "25.00",
                                             "500.00", "30.00",  "5.00",  "25.00"};
    // 500 + 100.5 = 600.50, and the average is 600.50 / 2 = 300.25. The other averages halve the
    // first sale's amounts.
    QTest::newRow("two sales") << QList<QVariantMap>{money(500, 30, 5, 25), money(100.5, 0, 0, 0)} << false
                               << QStringList{"2",      "600.50", "30.00", "5.00", "25.00",
                                              "300.25", "15.00",  "2.50",  "12.50"};
    // The nets add to -30 - 0.5 = -30.50, an average of -15.25.
    QTest::newRow("negative net") << QList<QVariantMap>{money(0, 10, 40, -30), money(0, 0, 0, -0.5)} << false
                                  << QStringList{"2",    "0.00", "10.00", "40.00", "-30.50",
                                                 "0.00", "5.00", "20.00", "-15.25"};
    // The expenses add to 0.1 + 0.2 = 0.30 over three sales. The averages are 1000 / 3 = 333.33,
    // 10 / 3 = 3.33, 0.30 / 3 = 0.10 and 9.9 / 3 = 3.30.
    QTest::newRow("rounding to cents") << QList<QVariantMap>{money(1000, 10, 0.1, 9.9), money(0, 0, 0.2, 0),
                                                             money(0, 0, 0, 0)}
                                       << false << QStringList{"3",      "1000.00", "10.00", "0.30", "9.90",
                                                               "333.33", "3.33",    "0.10",  "3.30"};
    // The average of the amounts as they show: -10053.67 / 2 is -5026.835, half a cent away from zero.
    QTest::newRow("both signs, an average of half a cent")
        << QList<QVariantMap>{money(0, -400000.95, 0, -400000.95), money(0, 389947.28, 0, 389947.28)} << false
        << QStringList{"2", "0.00", "-10053.67", "0.00", "-10053.67", "0.00", "-5026.84", "0.00", "-5026.84"};
    // Averaged as they show: 1.01, 2.68, 1234567890123.13; 0.01, 0.01, 0.00; -2.68, -1.01, 0.00.
    QTest::newRow("amounts of half cents")
        << QList<QVariantMap>{money(1.005, 0.005, 0, -2.675), money(2.675, 0.005, 0, -1.005),
                              money(1234567890123.125, 0, 0, 0)}
        << false
        << QStringList{"3", "1234567890126.81", "0.01", "0.00", "-3.68", "411522630042.27", "0.01", "0.00", "-1.23"};
    // On the first load of an empty folder, the averages show a bare 0, not 0.00.
    QTest::newRow("empty first load") << QList<QVariantMap>{} << false
                                      << QStringList{"0", "0.00", "0.00", "0.00", "0.00", "0", "0", "0", "0"};
    // After a view has been run, the same empty averages show as money.
    QTest::newRow("empty view") << QList<QVariantMap>{} << true
                                << QStringList{"0", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
}

void tst_sold::totals()
{
    QFETCH(QList<QVariantMap>, sales);
    QFETCH(bool, cleared);
    QFETCH(QStringList, expected);
    ProgramFolder folder;
    int id = 0;
    for (const QVariantMap &sale : sales) {
        ++id;
        addsale(folder, id, QStringLiteral("Buyer%1").arg(id), QStringLiteral("2025-02-0%1").arg(id), sale);
    }
    sold &w = form<sold>();
    if (cleared)
        trigger(w, "m_allcustomers");
    QCOMPARE(shownmoney(w), expected);
    // The grid has a header row plus one row per sale, and at least one data row when there are
    // none.
    QCOMPARE(w.grid().rows(), std::max(2, 1 + int(sales.size())));
    // The view's own statement, which stands in for a read that stopped, gives the same figures.
    if (!sales.isEmpty()) {
        // `sold_sql` is the window's current view, so its totals are worked out over the rows the
        // grid shows.
        const std::optional<SaleTotals> statement = saletotals(state().sold_db, state().sold_sql);
        QVERIFY(statement);
        // The totals list followed by the averages list matches the order of `shownmoney`.
        QCOMPARE(statement->totals() + statement->averages(), expected);
    }
}

// The sums follow the view's rows whatever its order; an order that picks rows is kept.
void tst_sold::totalsofaview_data()
{
    // Text added after the WHERE clause: an ORDER BY, perhaps with a LIMIT.
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QStringList>("expected");
    // All three sales are after 2025-01-01, so the totals are 600, 60, 6 and 54.
    QTest::newRow("no order") << "" << QStringList{"3", "600.00", "60.00", "6.00", "54.00"};
    QTest::newRow("sorted") << " ORDER BY datesold DESC, \"last\", [first] ASC"
                            << QStringList{"3", "600.00", "60.00", "6.00", "54.00"};
    // The latest sale alone, sale 3: 300, 30, 3 and 27.
    QTest::newRow("sorted and cut") << " ORDER BY datesold DESC LIMIT 1"
                                    << QStringList{"1", "300.00", "30.00", "3.00", "27.00"};
    // Ordering by the price times -1 puts the highest prices first, so LIMIT 2 keeps 300 + 200 =
    // 500.
    QTest::newRow("sorted by an expression")
        << " ORDER BY sellingprice * -1 LIMIT 2" << QStringList{"2", "500.00", "50.00", "5.00", "45.00"};
}

void tst_sold::totalsofaview()
{
    QFETCH(QString, tail);
    QFETCH(QStringList, expected);
    ProgramFolder folder;
    addthreesales(folder);
    const View view{QStringLiteral("SELECT * FROM \"table\" WHERE datesold > ?") + tail,
                    {QStringLiteral("2025-01-01")}};
    const std::optional<SaleTotals> totals = saletotals(state().sold_db, view);
    QVERIFY(totals);
    QCOMPARE(totals->totals(), expected);
    // A view over a table that does not exist gives no totals at all.
    QVERIFY(!saletotals(state().sold_db, View{QStringLiteral("SELECT * FROM nothing"), {}}));
}

// Every view's totals are those of the exact sums of its rows' amounts, each rounded once, and its
// averages those of the amounts as they show: the figures of the view's own statement (in no order) and
// of the sums and averages worked out in decimal digits. With commissions of half cents (0.015 and
// 2.675, neither held exactly by a double) a sum added in one double or in another order shows another
// cent; with amounts of every kind, views hold sums near 3e20 and near the largest double that come back
// to cents, and amounts stored as text and bytes, which count by their leading number.
void tst_sold::totalsofeveryview_data()
{
    QTest::addColumn<QString>("view"); // empty: the first load; a menu item; "quick:name|city"; "open:id"
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("totals"); // of the plain amounts
    QTest::addColumn<QString>("amounts");    // "plain", "half cents" or "every kind"
    // Adds each view three times, once for each kind of amounts, with the same expected rows.
    const auto row = [](const char *name, const QString &view, const QStringList &ids, const QStringList &totals) {
        for (const char *amounts : {"plain", "half cents", "every kind"})
            QTest::addRow("%s, %s amounts", name, amounts) << view << ids << totals << QString::fromLatin1(amounts);
    };
    // Today is 10 June 2025. The first load shows the 2025 sales, July's included, ordered by date
    // and then by name: Bell 5/20, then Al and Ann Ames on 6/2, then Dunn 7/1. That gives 200 +
    // 400 + 100 + 1600.5 = 2300.50.
    row("first load", "", {"2", "3", "1", "5"}, {"4", "2300.50", "230.00", "23.00", "207.00"});
    // June 2025 holds sales 1 and 3; sale 5 is in July.
    row("this month", "m_soldthismonth", {"3", "1"}, {"2", "500.00", "50.00", "5.00", "45.00"});
    // May 2025 holds only sale 2.
    row("last month", "m_soldlastmonth", {"2"}, {"1", "200.00", "20.00", "2.00", "18.00"});
    // Unlike the first load, this year leaves out sale 5, dated after today.
    row("this year", "m_soldthisyear", {"2", "3", "1"}, {"3", "700.00", "70.00", "7.00", "63.00"});
    // Every sale by date, with sale 4 from 2024 first.
    row("all", "m_allcustomers", {"4", "2", "3", "1", "5"}, {"5", "3100.50", "310.00", "31.00", "279.00"});
    // Sales 1 and 4 have birthdays on 12 and 15 June, shortly after today.
    row("birthdays", "m_birthdays", {"1", "4"}, {"2", "900.00", "90.00", "9.00", "81.00"});
    // Sale 4's next contact, 6/9, has already passed, and sale 2's is a day away; with the
    // customer days at 3, these two are listed in next-contact order.
    row("to contact", "m_customerstocontact", {"4", "2"}, {"2", "1000.00", "100.00", "10.00", "90.00"});
    // The city box matches the sold city regardless of case. The rows come in last-then-first name
    // order, so the Ameses come before Cole even though Cole sold in 2024.
    row("quick search by city", "quick:|troy", {"3", "1", "4"}, {"3", "1300.00", "130.00", "13.00", "117.00"});
    // The name box matches the co-buyer's last name Smithson.
    row("quick search by co-buyer", "quick:smith|", {"3"}, {"1", "400.00", "40.00", "4.00", "36.00"});
    // Both boxes must match. Of the Albany sales, only Bell has an "e"; Dunn, first name Ann, has
    // none.
    row("quick search, both boxes", "quick:e|albany", {"2"}, {"1", "200.00", "20.00", "2.00", "18.00"});
    row("one sale opened from outside", "open:4", {"4"}, {"1", "800.00", "80.00", "8.00", "72.00"});
}

void tst_sold::totalsofeveryview()
{
    QFETCH(QString, view);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, totals);
    QFETCH(QString, amounts);
    // The folder's clock is fixed at 10 June 2025, 09:00, so the date views are stable.
    ProgramFolder folder(true, QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
    setpreferences(folder, QStringLiteral("0"), 0, QStringLiteral("3"));
    addsale(folder, 1, QStringLiteral("Ames"), QStringLiteral("2025-06-02"),
            money(100, 10, 1, 9, {{"first", "Ann"}, {"soldcity", "Troy"}, {"birthday", "1970-06-12"}}));
    addsale(folder, 2, QStringLiteral("Bell"), QStringLiteral("2025-05-20"),
            money(200, 20, 2, 18, {{"soldcity", "Albany"}, {"datenextcontact", "2025-06-11"}}));
    addsale(folder, 3, QStringLiteral("Ames"), QStringLiteral("2025-06-02"),
            money(400, 40, 4, 36, {{"first", "Al"}, {"co_last", "Smithson"}, {"soldcity", "Troy"}}));
    addsale(
        folder, 4, QStringLiteral("Cole"), QStringLiteral("2024-03-01"),
        money(800, 80, 8, 72, {{"soldcity", "Troy"}, {"birthday", "1980-06-15"}, {"datenextcontact", "2025-06-09"}}));
    addsale(folder, 5, QStringLiteral("Dunn"), QStringLiteral("2025-07-01"),
            money(1600.5, 160, 16, 144, {{"soldcity", "Albany"}}));
    // Per sale, its four amounts as the sums read them.
    QMap<int, std::array<double, 4>> read{{1, {100, 10, 1, 9}},
                                          {2, {200, 20, 2, 18}},
                                          {3, {400, 40, 4, 36}},
                                          {4, {800, 80, 8, 72}},
                                          {5, {1600.5, 160, 16, 144}}};
    const double largest = std::numeric_limits<double>::max();
    // One stored amount: the sale, the column index into `columns`, the value written, and the
    // number it must count as.
    struct Stored {
        int id;
        int column; // sellingprice, commission, expenses, netcommission
        QVariant stored;
        double read;
    };
    QList<Stored> stored;
    // Sales 2 and 3 get a commission of 0.015 and the rest 2.675, so each view holds half cents in
    // its own mix.
    if (amounts == QLatin1String("half cents")) {
        for (int id = 1; id <= 5; ++id)
            stored.append({id, 1, id == 2 || id == 3 ? 0.015 : 2.675, id == 2 || id == 3 ? 0.015 : 2.675});
    } else if (amounts == QLatin1String("every kind")) {
        // Each entry pairs what is written with what it must read as. Sales 1 and 3 carry opposite
        // values near 3e20 and near the largest double, which cancel in views holding both, so
        // cents survive only if the sums are exact. Text like "12abc" counts by its leading
        // number, and "$5" counts as 0.
        stored = {{1, 0, "3e20 dollars", 3e20}, {3, 0, -3e20, -3e20},
                  {1, 1, largest, largest},     {3, 1, "-1.7976931348623157e308 (max)", -largest},
                  {2, 1, "0.015*", 0.015},      {4, 1, QByteArray("2.675"), 2.675},
                  {5, 1, 1000.01, 1000.01},     {2, 2, QByteArray("15"), 15},
                  {4, 2, "12abc", 12},          {5, 2, "$5", 0},
                  {1, 3, 1e17, 1e17},           {4, 3, "-1e17 net", -1e17},
                  {2, 3, 0.75, 0.75},           {3, 3, 0.75, 0.75}};
    }
    const QStringList columns{"sellingprice", "commission", "expenses", "netcommission"};
    for (const Stored &amount : stored) {
        // The value is bound, not spliced in, so a `QString` is stored as text and a `QByteArray`
        // as a blob.
        folder.sql(solddb, QStringLiteral("UPDATE \"table\" SET %1 = ? WHERE id = ?").arg(columns[amount.column]),
                   {amount.stored, amount.id});
        // Updates the number each amount is expected to count as.
        read[amount.id][amount.column] = amount.read;
    }
    sold &w = form<sold>();
    // "quick:name|city" fills the two search boxes and presses the search button.
    if (view.startsWith(QLatin1String("quick:"))) {
        const QStringList boxes = view.mid(6).split(u'|');
        qobject_cast<QLineEdit *>(w.control(QStringLiteral("sname")))->setText(boxes[0]);
        qobject_cast<QLineEdit *>(w.control(QStringLiteral("scity")))->setText(boxes[1]);
        click(w, "Command4");
    } else if (view.startsWith(QLatin1String("open:"))) {
        // Opens one sale by id, as a message window does, which makes the view that sale alone.
        QVERIFY(w.showrecordbyid(view.mid(5).toInt(), nullptr));
    } else if (!view.isEmpty()) {
        trigger(w, view);
    }
    QCOMPARE(gridids(w), ids);
    // Per column, the amounts of the listed sales in grid order, as numbers and as money text.
    std::array<QVariantList, 4> listed;
    std::array<QStringList, 4> shown; // each amount as money shows it
    for (const QString &id : ids) {
        for (int column = 0; column < 4; ++column) {
            listed[column] << read[id.toInt()][column];
            shown[column] << moneytext(read[id.toInt()][column]);
        }
    }
    // The expected figures: exact decimal sums of the numbers, and averages of the amounts as they
    // show. `totals()` and `averages()` then format them as the labels do.
    const SaleTotals exact{
        int(ids.size()),
        decimalsum(listed[0]),
        decimalsum(listed[1]),
        decimalsum(listed[2]),
        decimalsum(listed[3]),
        {decimalaverage(shown[0]), decimalaverage(shown[1]), decimalaverage(shown[2]), decimalaverage(shown[3])}};
    QCOMPARE(shownmoney(w), exact.totals() + exact.averages());
    const View statement = saletotalsquery(state().sold_sql);
    // The totals statement drops any ORDER BY, so the order of the rows cannot change the sums.
    QVERIFY2(!statement.sql.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive), qPrintable(statement.sql));
    const std::optional<SaleTotals> ofstatement = saletotals(state().sold_db, state().sold_sql);
    QVERIFY(ofstatement);
    QCOMPARE(shownmoney(w), ofstatement->totals() + ofstatement->averages());
    // Only the plain amounts have literal totals; the others are checked against the decimal
    // figures alone.
    if (amounts == QLatin1String("plain"))
        QCOMPARE(shownmoney(w).mid(0, 5), totals);
    // No dialog may appear, even for sums near the largest double.
    QVERIFY(folder.dialogs().calls.isEmpty());
}

// Amounts stored as text or bytes count by their leading number, as SQLite reads them, in the sums kept
// while the rows are read as in the view's statement, which stands in for a read that stopped part way.
// A sum that no double holds, or of infinite amounts, is said to be too large to show.
void tst_sold::totalsoftextorastoppedread_data()
{
    QTest::addColumn<QString>("amount"); // the commission of sale 2, as SQL
    QTest::addColumn<QString>("third");  // the commission of sale 3, as SQL; empty: 30
    QTest::addColumn<bool>("stops");     // the read stops at sale 3
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("totals"); // and the averages
    const QStringList all{"1", "2", "3"};
    // '12abc' counts as 12, so the commissions are 10 + 12 + 30 = 52, an average of 17.33.
    QTest::newRow("text") << "'12abc'"
                          << "" << false << all
                          << QStringList{"3", "600.00", "52.00", "6.00", "54.00", "200.00", "17.33", "2.00", "18.00"};
    QTest::newRow("bytes") << "X'3135'"
                           << "" << false << all
                           << QStringList{"3", "600.00", "55.00", "6.00", "54.00", "200.00", "18.33", "2.00", "18.00"};
    // The grid shows only sales 1 and 2, yet the labels count three sales. So the totals come from
    // the statement, which does not meet the error, and not from the rows read.
    QTest::newRow("read stopped part way")
        << "20"
        << "" << true << QStringList{"1", "2"}
        << QStringList{"3", "600.00", "60.00", "6.00", "54.00", "200.00", "20.00", "2.00", "18.00"};
    const QString toolarge = QStringLiteral("too large to show");
    // 1.7976931348623157e308 + 1e308 is past the largest double, so the commission total and its
    // average cannot be shown.
    QTest::newRow("past the largest double")
        << "1.7976931348623157e308"
        << "1e308" << false << all
        << QStringList{"3", "600.00", toolarge, "6.00", "54.00", "200.00", toolarge, "2.00", "18.00"};
    // Text of 1e999 reads as infinite, so plus and minus infinity meet in the same sum.
    QTest::newRow("infinite amounts of both signs")
        << "'1e999'"
        << "'-1e999'" << false << all
        << QStringList{"3", "600.00", toolarge, "6.00", "54.00", "200.00", toolarge, "2.00", "18.00"};
}

void tst_sold::totalsoftextorastoppedread()
{
    QFETCH(QString, amount);
    QFETCH(QString, third);
    QFETCH(bool, stops);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, totals);
    ProgramFolder folder;
    addthreesales(folder);
    folder.sql(solddb, QStringLiteral("UPDATE \"table\" SET commission = %1 WHERE id = 2").arg(amount));
    if (!third.isEmpty())
        folder.sql(solddb, QStringLiteral("UPDATE \"table\" SET commission = %1 WHERE id = 3").arg(third));
    sold &w = form<sold>();
    // The All view as of the folder's today, with its own statement and arguments.
    View view = soldviews::dateview(DatePeriod::All, clock::today());
    if (stops) // an integer overflow at the third row; the rows' own count and sums never meet it
        view.sql = QStringLiteral("SELECT * FROM \"table\" WHERE datesold > ? AND CASE WHEN id = 3 THEN "
                                  "abs(-9223372036854775808) ELSE 1 END ORDER BY id");
    // Runs the view in the window, so its grid and labels follow it.
    w.setview(view);
    QCOMPARE(gridids(w), ids);
    QCOMPARE(shownmoney(w), totals);
    const std::optional<SaleTotals> statement = saletotals(state().sold_db, view);
    QVERIFY(statement);
    QCOMPARE(statement->totals() + statement->averages(), totals);
}

// Averages of amounts typed with cents show the exact average rounded half a cent away from zero, as a
// person works it out, also where it ends in half a cent (as an average of an even count often does),
// and the totals the exact sum: against whole numbers of cents, for 2 to 7 sales of both signs and of
// every size.
void tst_sold::averagesofcents()
{
    // Writes signed cents as money text: -5 becomes "-0.05" and 123456 becomes "1234.56".
    const auto centstext = [](qint64 cents) {
        const qint64 whole = std::abs(cents);
        return QStringLiteral("%1%2.%3")
            .arg(cents < 0 ? QStringLiteral("-") : QString())
            .arg(whole / 100)
            .arg(whole % 100, 2, 10, QLatin1Char('0'));
    };
    // A fixed seed makes every run draw the same amounts.
    std::mt19937_64 random(23);
    // Each round has 2 to 7 sales, and each amount has up to 10 to the power 1 to 11 cents, from a
    // dime up to a billion dollars.
    std::uniform_int_distribution<int> counts(2, 7), digits(1, 11), signs(0, 1);
    int halves = 0;
    for (int round = 0; round < 10000; ++round) {
        const int count = counts(random);
        std::array<qint64, 4> sums{};
        SaleSums read;
        for (int sale = 0; sale < count; ++sale) {
            std::array<QVariant, 4> amounts;
            for (int column = 0; column < 4; ++column) {
                // Sales and losses side by side, from a dollar to a billion; every third column of a round
                // all of one sign.
                const qint64 sign = (round + column) % 3 == 0 ? 1 : (signs(random) ? -1 : 1);
                qint64 limit = 1;
                for (int d = digits(random); d > 0; --d)
                    limit *= 10;
                qint64 cents = std::uniform_int_distribution<qint64>(0, limit)(random);
                // Every other round the last sale brings an even count's sum to half a cent of average.
                if (sale == count - 1 && count % 2 == 0 && round % 2 == 0)
                    cents += (count / 2 - (sign * sums[column] + cents) % count + count) % count;
                sums[column] += sign * cents;
                // The amount goes through `readnumber` as typed text, so it is the double nearest
                // the cents.
                amounts[column] = readnumber(centstext(sign * cents));
            }
            read.add(amounts[0], amounts[1], amounts[2], amounts[3]);
        }
        QStringList expected{QString::number(count)};
        QStringList averages;
        for (const qint64 sum : sums) {
            expected << centstext(sum);
            // Truncating division, then a step away from zero when the remainder is half the count
            // or more. For example, -10 / 4 is -2 with remainder 2; 2 * 2 >= 4, so the average is
            // -3, shown as "-0.03".
            qint64 average = sum / count;
            const qint64 left = std::abs(sum % count);
            // Counts the averages that end in exactly half a cent, for the check after the loop.
            halves += 2 * left == count;
            if (2 * left >= count)
                average += sum < 0 ? -1 : 1;
            averages << centstext(average);
        }
        const std::optional<SaleTotals> totals = read.totals();
        QVERIFY(totals);
        QCOMPARE(totals->totals() + totals->averages(), expected + averages);
    }
    QVERIFY(halves > 10000); // the averages that end in half a cent, the ones a binary rounding takes down
}

void tst_sold::gridcells_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QStringList>("cells"); // Name, Address, City, Selling Price, Date Sold, Agency
    const QString date = QStringLiteral("3/2/2025");
    // The listing agent flag decides the cell whatever the other two say.
    QTest::newRow("listing agent wins") << QVariantMap{{"agency0", 1}, {"agency1", 1}, {"agency2", 1}}
                                        << QStringList{"Ann Lee", "", "", "", date, "Listing Agent"};
    QTest::newRow("selling agent") << QVariantMap{{"agency1", 1}, {"agency2", 1}}
                                   << QStringList{"Ann Lee", "", "", "", date, "Selling Agent"};
    QTest::newRow("both") << QVariantMap{{"agency2", 1}}
                          << QStringList{"Ann Lee", "", "", "", date, "Listing & Selling Agent"};
    // The address is trimmed, the city is the sold property's rather than the customer's, and the
    // price shows as stored with a dollar sign, not padded to cents.
    QTest::newRow("none, price with a fraction")
        << QVariantMap{{"sellingprice", 100.5}, {"soldaddress", "  9 Oak Rd "}, {"soldcity", "Troy"}, {"city", "Elm"}}
        << QStringList{"Ann Lee", "9 Oak Rd", "Troy", "$100.5", date, ""};
    // A co-buyer with the same last name is joined as "Ann & Bob Lee". With no price, the cell is
    // empty.
    QTest::newRow("co-buyer of the same name")
        << QVariantMap{{"co_first", "Bob"}, {"co_last", "Lee"}, {"sellingprice", 500}}
        << QStringList{"Ann & Bob Lee", "", "", "$500", date, ""};
}

void tst_sold::gridcells()
{
    QFETCH(QVariantMap, fields);
    QFETCH(QStringList, cells);
    ProgramFolder folder;
    addsale(folder, 4, QStringLiteral("Lee"), QStringLiteral("2025-03-02"), fields);
    sold &w = form<sold>();
    // The header row plus the one sale.
    QCOMPARE(w.grid().rows(), 2);
    QStringList shown;
    for (int col = 1; col <= 6; ++col)
        shown << w.grid().textmatrix(1, col);
    QCOMPARE(shown, cells);
    // Column 0 holds the sale's id.
    QCOMPARE(w.grid().textmatrix(1, 0), QStringLiteral("4"));
}

// The Selling Price and Date Sold columns widen to their widest cell of the whole view, past the
// rows on screen too, so a price of a million shows whole; never past what "$99,999,999.99" needs.
void tst_sold::moneyanddatecolumnswiden_data()
{
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<QString>("widestprice"); // the cell that must show whole; empty: the given width
    QTest::newRow("a million with cents") << QList<double>{1000000.07} << "$1000000.07";
    // Sixty sales at 500 and then one wide price, dated last so it is the final row, below those
    // on screen.
    QList<double> many(60, 500.0);
    many.append(12345678.9);
    QTest::newRow("the widest below the rows shown") << many << "$12345678.9";
    // Prices this narrow leave the column at its given width of 1200.
    QTest::newRow("usual prices keep the width") << QList<double>{500, 250000} << "";
    // A price of 1e15 is wider than the limit, so the column stops at the width of
    // "$99,999,999.99".
    QTest::newRow("larger than the limit") << QList<double>{1e15} << "$99,999,999.99";
}

void tst_sold::moneyanddatecolumnswiden()
{
    QFETCH(QList<double>, prices);
    QFETCH(QString, widestprice);
    ProgramFolder folder;
    for (int i = 0; i < prices.size(); ++i)
        addsale(folder, i + 1, QStringLiteral("Lee"), i + 1 == prices.size() ? "2025-12-28" : "2025-03-02",
                {{"sellingprice", prices[i]}, {"soldaddress", "12 Elm Street"}, {"soldcity", "Springfield"}});
    sold &w = form<sold>();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    FlexGrid &g = w.grid();
    // What the view's own delegate needs for the cells on screen.
    const auto needed = [&g](int col) { return static_cast<QAbstractItemView &>(g).sizeHintForColumn(col); };
    QCOMPARE(g.rows(), 1 + int(prices.size()));
    QCOMPARE(QStringList({g.horizontalHeader()->model()->headerData(4, Qt::Horizontal).toString(),
                          g.horizontalHeader()->model()->headerData(5, Qt::Horizontal).toString()}),
             QStringList({"Selling Price", "Date Sold"}));
    // The last sale is the latest: its row is the view's last.
    g.scrollTo(g.model()->index(g.rows() - 2, 4));
    // `columnWidth` is in pixels, while `colwidth` and `cellwidth` are in the grid's own width
    // units.
    const int pricewidth = g.columnWidth(4);
    if (widestprice.isEmpty())
        QCOMPARE(g.colwidth(4), 1200);
    else if (widestprice.contains(u','))
        QCOMPARE(g.colwidth(4), g.cellwidth(widestprice));
    else
        QVERIFY2(pricewidth >= needed(4), qPrintable(QString("%1 < %2").arg(pricewidth).arg(needed(4))));
    // The grid's rows count the header, so rows - 1 is the last sale; the date shows without zero
    // padding.
    QCOMPARE(g.textmatrix(g.rows() - 1, 5), QStringLiteral("12/28/2025"));
    QVERIFY(g.columnWidth(5) >= needed(5));
    QVERIFY(g.colwidth(5) >= 1200);
}

void tst_sold::numbersasstored_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown"); // in the Selling Price and Commission Rate boxes
    QTest::addColumn<QString>("cell");  // the grid's Selling Price
    // A price above a million still shows every digit as stored, with no exponent.
    QTest::newRow("cents above a million") << 1000000.07 << "1000000.07"
                                           << "$1000000.07";
    QTest::newRow("more cents above a million") << 1234567.89 << "1234567.89"
                                                << "$1234567.89";
    QTest::newRow("a tenth") << 0.1 << "0.1"
                             << "$0.1";
    QTest::newRow("two and a half") << 2.5 << "2.5"
                                    << "$2.5";
    // A negative number stays in the box, but the grid shows no price for it.
    QTest::newRow("negative: kept in the box, no price in the grid") << -3.0 << "-3"
                                                                     << "";
    // A quadrillion shows all its digits rather than an exponent.
    QTest::newRow("a quadrillion, no exponent") << 1e15 << "1000000000000000"
                                                << "$1000000000000000";
}

// A number is shown as stored, and a save of what is shown stores the same number again.
void tst_sold::numbersasstored()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(QString, cell);
    ProgramFolder folder;
    addsale(folder, 1, QStringLiteral("Lee"), QStringLiteral("2025-03-02"),
            {{"sellingprice", value}, {"commissionrate", value}});
    sold &w = form<sold>();
    // Column 4 is Selling Price.
    QCOMPARE(w.grid().textmatrix(1, 4), cell);
    opensale(w, 1);
    QCOMPARE(w.text(QStringLiteral("sellingprice")), shown);
    QCOMPARE(w.text(QStringLiteral("commissionrate")), shown);
    // Saving the boxes as shown must write back exactly the numbers that were stored.
    QVERIFY(w.savelisting());
    for (const char *field : {"sellingprice", "commissionrate"})
        QVERIFY2(stored(folder, 1, field).toDouble() == value, field); // exactly the same number
}

void tst_sold::moneyrules_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QStringList>("boxes");  // sellingprice, commissionrate, commission, expenses, netcommission
    QTest::addColumn<QVariantList>("saved"); // the four numbers and the net after a save of the unchanged boxes
    // Price and rate show as stored, and commission, expenses and net as money. The net is worked
    // out as 1500 - 200.5 = 1299.50, not taken from the stored 999, and the save writes that net.
    QTest::newRow("money format") << money(250000, 1500, 200.5, 999, {{"commissionrate", 2.5}})
                                  << QStringList{"250000", "2.5", "1500.00", "200.50", "1299.50"}
                                  << QVariantList{250000.0, 1500.0, 200.5, 1299.5};
    // Zero amounts show as empty boxes, but the net shows 0.00.
    QTest::newRow("both empty") << money(0, 0, 0, 0) << QStringList{"", "", "", "", "0.00"}
                                << QVariantList{0.0, 0.0, 0.0, 0.0};
    // The net is commission minus expenses: 0 - (-100) = 100.
    QTest::newRow("negative expense kept") << money(0, 0, -100, 100) << QStringList{"", "", "", "-100.00", "100.00"}
                                           << QVariantList{0.0, 0.0, -100.0, 100.0};
    QTest::newRow("expenses only") << money(0, 0, 100, 0) << QStringList{"", "", "", "100.00", "-100.00"}
                                   << QVariantList{0.0, 0.0, 100.0, -100.0};
    // Stored just below half a cent in binary: shown, and so saved, as the decimal a person reads.
    QTest::newRow("half cents") << money(0, 1.005, 2.675, 0) << QStringList{"", "", "1.01", "2.68", "-1.67"}
                                << QVariantList{0.0, 1.01, 2.68, -1.67};
    // 1234567890123.125 is exact in binary and rounds half away from zero to .13, and -2.675
    // rounds to -2.68. The net is 1234567890123.13 + 2.68 = 1234567890125.81.
    QTest::newRow("half a cent below zero, and exactly in binary")
        << money(0, 1234567890123.125, -2.675, 0)
        << QStringList{"", "", "1234567890123.13", "-2.68", "1234567890125.81"}
        << QVariantList{0.0, 1234567890123.13, -2.68, 1234567890125.81};
    QTest::newRow("14 digits held within half a cent")
        << money(0, 90071992547409.91, 0, 0) << QStringList{"", "", "90071992547409.91", "", "90071992547409.91"}
        << QVariantList{0.0, 90071992547409.91, 0.0, 90071992547409.91};
}

void tst_sold::moneyrules()
{
    QFETCH(QVariantMap, fields);
    QFETCH(QStringList, boxes);
    QFETCH(QVariantList, saved);
    ProgramFolder folder;
    addsale(folder, 1, QStringLiteral("Lee"), QStringLiteral("2025-03-02"), fields);
    addsale(folder, 2, QStringLiteral("Moss"), QStringLiteral("2025-03-03"));
    sold &w = form<sold>();
    opensale(w, 1);
    QStringList shown;
    for (const char *name : {"sellingprice", "commissionrate", "commission", "expenses", "netcommission"})
        shown << w.text(QString::fromLatin1(name));
    QCOMPARE(shown, boxes);

    click(w, "Command8"); // next: saves the sale on screen as it is
    // The next sale is open, so the save of sale 1 has already happened.
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("2"));
    // Sale 1's amounts as the save wrote them.
    QVariantList stored1;
    for (const char *field : {"sellingprice", "commission", "expenses", "netcommission"})
        stored1 << stored(folder, 1, QString::fromLatin1(field)).toDouble();
    QCOMPARE(stored1, saved);
}

void tst_sold::netfollowsboxesbeforesave()
{
    ProgramFolder folder;
    addsale(folder, 1, QStringLiteral("Lee"), QStringLiteral("2025-03-02"), money(0, 1000, 100, 900));
    sold &w = form<sold>();
    w.show();
    opensale(w, 1);
    QLineEdit *commission = line(w, "commission");
    commission->setFocus();
    commission->selectAll();
    // The whole 1000 is selected, so typing replaces it with 1500. The net becomes 1500 - 100.
    QTest::keyClicks(commission, QStringLiteral("1500"));
    // The caret is still in the box: the label follows the typing, and a save stores it.
    QCOMPARE(w.text(QStringLiteral("netcommission")), QStringLiteral("1400.00"));
    QVERIFY(w.savelisting());
    QCOMPARE(stored(folder, 1, QStringLiteral("netcommission")).toDouble(), 1400.0);
    QCOMPARE(stored(folder, 1, QStringLiteral("commission")).toDouble(), 1500.0);
    // The box keeps what was typed until the sale is shown again.
    QCOMPARE(commission->text(), QStringLiteral("1500"));
}

void tst_sold::validation_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // Each case puts one value in one box and names the error `validate` must show; an empty
    // message means the value passes.
    QTest::newRow("sale date") << "datesold"
                               << "someday"
                               << "Invalid Date Listed";
    QTest::newRow("empty sale date") << "datesold"
                                     << ""
                                     << "Invalid Date Listed";
    QTest::newRow("birthday") << "birthday"
                              << "31/31/2020"
                              << "Invalid Buyer Birthday";
    // A time with no date is not a sale date.
    QTest::newRow("a time alone is no sale date") << "datesold"
                                                  << "10:30 AM"
                                                  << "Invalid Date Listed";
    // A written-out date is accepted as a birthday.
    QTest::newRow("written-out birthday passes") << "birthday"
                                                 << "Mar 5 1960"
                                                 << "";
    // A blank birthday passes, while an empty sale date or last-contact date fails.
    QTest::newRow("empty birthday passes") << "birthday"
                                           << "  "
                                           << "";
    // 30 February does not exist.
    QTest::newRow("co-birthday") << "co_birthday"
                                 << "2/30/2024"
                                 << "Invalid Co-Buyer Birthday";
    QTest::newRow("last contact") << "datelastcontact"
                                  << ""
                                  << "Invalid Date Last Contact";
    QTest::newRow("next contact") << "datenextcontact"
                                  << "x"
                                  << "Invalid Date Next Contact";
}

void tst_sold::validation()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, message);
    ProgramFolder folder;
    addsale(folder, 1, QStringLiteral("Lee"), QStringLiteral("2025-03-02"));
    sold &w = form<sold>();
    opensale(w, 1);
    w.settext(box, value);
    bool ok = false;
    // `validate` reports through ok, set by reference.
    w.validate(ok);
    QCOMPARE(ok, message.isEmpty());
    // A failing value shows exactly one dialog, with the message after "Error: ".
    if (!message.isEmpty())
        QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Error: ") + message});
}

void tst_sold::savebyshownidafterlistmoved()
{
    ProgramFolder folder;
    addsale(folder, 1, QStringLiteral("Lee"), QStringLiteral("2025-03-02"));
    addsale(folder, 2, QStringLiteral("Moss"), QStringLiteral("2025-03-03"));
    sold &w = form<sold>();
    opensale(w, 1);
    // Another window re-points the shared list at sale 2 (as the letter batch does).
    QVERIFY(RecordStore(customerkind::sold).openonerecord(2));
    w.settext(QStringLiteral("soldcity"), QStringLiteral("Troy"));
    // The box `agency_1` saves to the field `agency1`.
    w.settext(QStringLiteral("agency_1"), QStringLiteral("1"));
    // Close Listing saves the sale on screen and goes back to the grid.
    click(w, "Command5");
    QVERIFY(w.gridmode());
    // The edits go to sale 1, the id the window shows, even though the shared list now points at
    // sale 2.
    QCOMPARE(stored(folder, 1, QStringLiteral("soldcity")).toString(), QStringLiteral("Troy"));
    QCOMPARE(stored(folder, 1, QStringLiteral("agency1")).toInt(), 1);
    // Sale 2 is untouched: no city, and its own last name.
    QCOMPARE(stored(folder, 2, QStringLiteral("soldcity")).toString(), QString());
    QCOMPARE(stored(folder, 2, QStringLiteral("last")).toString(), QStringLiteral("Moss"));
}

void tst_sold::failedcheckkeepsedits()
{
    ProgramFolder folder;
    addsale(folder, 1, QStringLiteral("Lee"), QStringLiteral("2025-03-02"));
    addsale(folder, 2, QStringLiteral("Moss"), QStringLiteral("2025-03-03"));
    sold &w = form<sold>();
    opensale(w, 1);
    // Tries a failing save by the Next button and then by Close Listing, each with an edited note
    // and a sale date of "soon".
    checkfailedcheck(folder, w, {"Command8", "notes", "call back", "datesold", "soon", "Invalid Date Listed"});
    checkfailedcheck(folder, w, {"Command5", "notes", "call back", "datesold", "soon", "Invalid Date Listed"});
    // Neither failed try wrote the note.
    QCOMPARE(stored(folder, 1, QStringLiteral("notes")).toString(), QString());
}

void tst_sold::dateviews_data()
{
    QTest::addColumn<QString>("item"); // empty: the first load's view
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("ids");
    // Today is 5 January 2025. The first load shows the 2025 sales, sale 4 dated after today
    // included.
    QTest::newRow("first load") << ""
                                << "Homes Sold this Year: Quick Search for Others" << QStringList{"3", "4"};
    QTest::newRow("this month") << "m_soldthismonth"
                                << "This Month's Sales" << QStringList{"3", "4"};
    // December of 2024.
    QTest::newRow("last month") << "m_soldlastmonth"
                                << "Last Month's Sales" << QStringList{"1", "2"};
    // This year stops at today, so sale 4 on 1/31 is left out.
    QTest::newRow("this year") << "m_soldthisyear"
                               << "Sold this Year" << QStringList{"3"};
    // All sales in date order, the 2023 one first.
    QTest::newRow("all") << "m_allcustomers"
                         << "All Sales" << QStringList{"5", "1", "2", "3", "4"};
}

void tst_sold::dateviews()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QStringList, ids);
    // Sunday 5 January 2025: last month is December of the year before.
    ProgramFolder folder(true, QDateTime(QDate(2025, 1, 5), QTime(9, 0)));
    addsale(folder, 1, QStringLiteral("Ames"), QStringLiteral("2024-12-01"));
    addsale(folder, 2, QStringLiteral("Bell"), QStringLiteral("2024-12-31"));
    addsale(folder, 3, QStringLiteral("Cole"), QStringLiteral("2025-01-03"));
    addsale(folder, 4, QStringLiteral("Dunn"), QStringLiteral("2025-01-31")); // after today
    addsale(folder, 5, QStringLiteral("Esk"), QStringLiteral("2023-06-01"));
    sold &w = form<sold>();
    if (!item.isEmpty())
        trigger(w, item.toLatin1().constData());
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(gridids(w), ids);
    // The count label follows the rows of each view.
    QCOMPARE(label(w, "ttsold"), QString::number(ids.size()));
    QVERIFY(folder.dialogs().calls.isEmpty());
}

void tst_sold::flagpasses()
{
    // Today is 10 June 2025, and the customer days are 3.
    ProgramFolder folder(true, QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
    setpreferences(folder, QStringLiteral("0"), 0, QStringLiteral("3"));
    // Sale 1's birthday is today; sale 2's co-buyer has one on 6/12; sale 3's is on 6/18 and sale
    // 4's passed yesterday. Sale 4 also starts with a Flag of 100.
    addsale(folder, 1, QStringLiteral("Ames"), QStringLiteral("2025-01-01"), {{"birthday", "1970-06-10"}});
    addsale(folder, 2, QStringLiteral("Bell"), QStringLiteral("2025-01-01"),
            {{"birthday", "1970-06-17"}, {"co_birthday", "1972-06-12"}});
    addsale(folder, 3, QStringLiteral("Cole"), QStringLiteral("2025-01-01"),
            {{"birthday", "1970-06-18"}, {"datenextcontact", "2025-06-13"}});
    addsale(folder, 4, QStringLiteral("Dunn"), QStringLiteral("2025-01-01"),
            {{"birthday", "1970-06-09"}, {"datenextcontact", "2025-06-14"}, {"Flag", 100}});
    addsale(folder, 5, QStringLiteral("Esk"), QStringLiteral("2025-01-01"), {{"datenextcontact", "2025-06-07"}});
    sold &w = form<sold>();

    trigger(w, "m_birthdays");
    QCOMPARE(w.windowTitle(), QStringLiteral("Customers with Birthdays"));
    // Sale 1 by its own birthday and sale 2 by its co-buyer's.
    QCOMPARE(gridids(w), (QStringList{"1", "2"}));
    // A sale the birthday view lists is marked with a Flag of 2.
    QCOMPARE(stored(folder, 2, QStringLiteral("Flag")).toInt(), 2);
    QCOMPARE(stored(folder, 4, QStringLiteral("Flag")).toInt(), 0); // New's mark cleared too

    trigger(w, "m_customerstocontact");
    QCOMPARE(w.windowTitle(), QStringLiteral("Customers to Contact"));
    // Sale 5's next contact, 6/7, has passed and sale 3's is three days away, ordered by that
    // date.
    QCOMPARE(gridids(w), (QStringList{"5", "3"})); // by next contact date; 6/14 is four days off
    // The contact view clears the mark the birthday view gave sale 1.
    QCOMPARE(stored(folder, 1, QStringLiteral("Flag")).toInt(), 0);

    // Nothing due: the message, then the previous view again under the new caption.
    trigger(w, "m_allcustomers");
    // With every birthday removed, the next birthday view finds nothing.
    folder.sql(solddb, QStringLiteral("UPDATE \"table\" SET birthday = NULL, co_birthday = NULL"));
    trigger(w, "m_birthdays");
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: No Birthdays")});
    QCOMPARE(w.windowTitle(), QStringLiteral("Customers with Birthdays"));
    // The All view from before comes back, under the birthdays caption.
    QCOMPARE(gridids(w), (QStringList{"1", "2", "3", "4", "5"}));
}

void tst_sold::quicksearchkeys()
{
    ProgramFolder folder;
    addsale(folder, 1, QStringLiteral("Johnson"), QStringLiteral("2025-01-02"), {{"soldcity", "Troy"}});
    addsale(folder, 2, QStringLiteral("Avery"), QStringLiteral("2025-01-03"),
            {{"co_last", "Hanson"}, {"soldcity", "Troy"}, {"city", "Albany"}});
    addsale(folder, 3, QStringLiteral("Smith"), QStringLiteral("2025-01-04"), {{"soldcity", "Albany"}});
    addsale(folder, 4, QStringLiteral("O'Brien"), QStringLiteral("2025-01-05"), {{"soldcity", "Troy"}});
    sold &w = form<sold>();
    w.show();
    const QString caption = w.windowTitle();
    auto *sname = qobject_cast<QLineEdit *>(w.control(QStringLiteral("sname")));
    auto *scity = qobject_cast<QLineEdit *>(w.control(QStringLiteral("scity")));
    // "son" is in Johnson and in the co-buyer's last name Hanson.
    sname->setText(QStringLiteral("son"));
    QTest::keyClick(sname, Qt::Key_Return);
    QTest::keyClick(scity, Qt::Key_Enter);
    QCOMPARE(gridids(w), (QStringList{"1", "2", "3", "4"})); // Enter runs nothing

    // Ctrl+L in the name box runs the quick search.
    QTest::keyClick(sname, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(gridids(w), (QStringList{"2", "1"})); // last, first: Avery (co-last Hanson), Johnson
    // A quick search keeps the window's caption.
    QCOMPARE(w.windowTitle(), caption);

    // The city box matches the sold property's city, not the customer's.
    sname->clear();
    scity->setText(QStringLiteral("albany"));
    QTest::keyClick(scity, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(gridids(w), QStringList{"3"});

    scity->clear();
    // A name with an apostrophe must still match.
    sname->setText(QStringLiteral("O'B"));
    click(w, "Command4");
    QCOMPARE(gridids(w), QStringList{"4"});
    // The search is the window's view: going back to the grid runs it again.
    w.gobacktogrid();
    QCOMPARE(gridids(w), QStringList{"4"});
}

void tst_sold::newandclose()
{
    ProgramFolder folder; // Monday 16 June 2025
    // Birthday reminder years 3, schedule 2, and customer days 0.
    setpreferences(folder, QStringLiteral("3"), 2, QStringLiteral("0"));
    // The counter was 41, so the new sale gets id 42.
    folder.sql(QStringLiteral("database.mdb"), QStringLiteral("UPDATE preference_table SET sold_counter = 41"));
    QVERIFY(loadpreferences());
    sold &w = form<sold>();
    trigger(w, "m_newcustomer");
    QVERIFY(!w.gridmode());
    // Next is hidden while a new sale is open.
    QVERIFY(w.button(QStringLiteral("Command8"))->isHidden());
    QCOMPARE(w.text(QStringLiteral("id")), QStringLiteral("42"));
    QCOMPARE(w.text(QStringLiteral("netcommission")), QStringLiteral("0.00"));
    // A new sale is stored at once with a Flag of 100, today's sale date, and printing on.
    QCOMPARE(stored(folder, 42, QStringLiteral("Flag")).toInt(), 100);
    QCOMPARE(stored(folder, 42, QStringLiteral("datesold")).toString(), QStringLiteral("2025-06-16"));
    QCOMPARE(stored(folder, 42, QStringLiteral("includeinprinting")).toInt(), 1);
    // The counter in the shared preferences moves on to the id used.
    QCOMPARE(state().prefs.sold_counter, 42);

    // Fills the boxes from the fixture's buyer Ann Lee and co-buyer Bob Lee; the reminders quote
    // its address and phone.
    setboxes(w, annandboblee());
    w.settext(QStringLiteral("soldaddress"), QStringLiteral("40 Oak Ave")); // not in the reminders
    w.settext(QStringLiteral("birthday"), QStringLiteral("6/16/1970"));     // today
    w.settext(QStringLiteral("co_birthday"), QStringLiteral("1/5/1972"));   // passed this year
    w.settext(QStringLiteral("commission"), QStringLiteral("300"));
    click(w, "Command5");
    QVERIFY(w.gridmode());
    // The commission of 300 with no expenses saves a net of 300.
    QCOMPARE(stored(folder, 42, QStringLiteral("netcommission")).toDouble(), 300.0);
    // The buyer's birthday is today, so reminders run from 2025 to 2028. The co-buyer's has passed
    // this year, so they start in 2026 and also end in 2028. All are at 08:30 for sale 42.
    const QStringList expected{"2025-06-16 08:30 3 42", "2026-06-16 08:30 3 42", "2027-06-16 08:30 3 42",
                               "2028-06-16 08:30 3 42", "2026-01-05 08:30 3 42", "2027-01-05 08:30 3 42",
                               "2028-01-05 08:30 3 42"};
    QCOMPARE(storedschedule(), expected);
    const QStringList texts = messagetexts();
    // The buyer's reminder comes first, its lines joined by CRLF and its phones from the customer
    // boxes.
    QCOMPARE(texts.first(), QStringLiteral("HAPPY BIRTHDAY!\r\nAnn Lee\r\nBirthday: 6/16/1970\r\n12 Elm St\r\n"
                                           "Springfield, IL 62701\r\nHome: 555-0101\r\nCell: \r\nWork: \r\n"));
    QVERIFY(texts.last().startsWith(QStringLiteral("HAPPY BIRTHDAY!\r\nBob Lee\r\nBirthday: 1/5/1972\r\n12 Elm St")));

    // Closing the sale again writes nothing more.
    opensale(w, 42);
    click(w, "Command5");
    // Still the seven reminders from the first close.
    QCOMPARE(storedschedule().size(), expected.size());
}

void tst_sold::newrecordflagbelongstonewsale()
{
    ProgramFolder folder;
    // With reminder years at 1, closing a sale that schedules birthdays would store entries.
    setpreferences(folder, QStringLiteral("1"), 2, QStringLiteral("0"));
    addsale(folder, 1, QStringLiteral("Lee"), QStringLiteral("2025-03-02"), {{"birthday", "1970-12-01"}});
    sold &w = form<sold>();
    trigger(w, "m_newcustomer");
    // The id of the new sale, kept to check that New made one.
    const QString id = w.text(QStringLiteral("id"));
    // Leaving the new sale by the menu and closing another one schedules nothing for that one.
    trigger(w, "m_exit");
    // Shows the window again in grid mode after the menu hid it.
    w.show();
    w.showgridbuttons();
    w.gobacktogrid();
    opensale(w, 1);
    // Closing sale 1, which is not new, stores no reminders either.
    click(w, "Command5");
    QVERIFY(storedschedule().isEmpty());
    QVERIFY(!id.isEmpty());
}

void tst_sold::summaryandschedulemessage()
{
    ProgramFolder folder;
    addsale(folder, 9, QStringLiteral("Lee"), QStringLiteral("2025-03-02"),
            {{"address", "12 Elm St"},
             {"city", "Troy"},
             {"state", "NY"},
             {"zip", "12180"},
             {"cellphone", "555-2"},
             {"soldaddress", "40 Oak Ave"}});
    sold &w = form<sold>();
    opensale(w, 9);
    // The summary's lines as the window joins them with CRLF; the sold address is not among them.
    const QString summary = QStringLiteral("Ann Lee\r\n \r\n12 Elm St\r\nTroy, NY 12180\r\n\r\n"
                                           "Home Phone: \r\nCell Phone: 555-2\r\nWork Phone: \r\n");
    QCOMPARE(w.summary(), summary);

    // Opens the message scheduler for the open sale, with its id and the summary as the text, with
    // CRLF turned into line breaks.
    trigger(w, "m_schmess");
    generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
    QVERIFY(scheduler && scheduler->isVisible());
    QCOMPARE(scheduler->customerid->text(), QStringLiteral("9"));
    QCOMPARE(scheduler->message1->toPlainText(), fromcrlf(summary));
    unloadform<generalmessagecreate>();

    // The letter item fills in "Sent Letter" as the text instead.
    trigger(w, "m_schlet");
    scheduler = loadedform<generalmessagecreate>();
    QVERIFY(scheduler && scheduler->isVisible());
    QCOMPARE(scheduler->customerid->text(), QStringLiteral("9"));
    QCOMPARE(scheduler->message1->toPlainText(), QStringLiteral("Sent Letter"));
    unloadform<generalmessagecreate>();
}

void tst_sold::leaving()
{
    ProgramFolder folder;
    addsale(folder, 1, QStringLiteral("Lee"), QStringLiteral("2025-03-02"));
    sold *w = &form<sold>();
    w->show();
    trigger(*w, "m_allcustomers");
    // Exit hides: the caption and view stay for the next showing.
    trigger(*w, "m_exit");
    QVERIFY(w->isHidden());
    // Hiding keeps the same window object.
    QCOMPARE(&form<sold>(), w);
    QCOMPARE(w->windowTitle(), QStringLiteral("All Sales"));
    // Search for Customer unloads like EXIT; the next load shows the design caption and the last view.
    trigger(*w, "m_searchcustomer");
    // Deletes the unloaded window, so the next `form<sold>()` builds a new one.
    flushdeletes();
    QVERIFY(!loadedform<sold>());
    w = &form<sold>();
    QCOMPARE(w->windowTitle(), QStringLiteral("Sold Properties"));
    QCOMPARE(gridids(*w), QStringList{"1"});
    // Import has no effect here and shows no dialog.
    trigger(*w, "m_import"); // nothing
    QVERIFY(folder.dialogs().calls.isEmpty());
}

void tst_sold::openbyidfrommessage()
{
    ProgramFolder folder;
    // Sale 7 sold in 2019, outside the first load's view, so it can only come through the message.
    addsale(folder, 7, QStringLiteral("Lee"), QStringLiteral("2019-03-02"), money(0, 100, 0, 100));
    // Loads the main form before any message window opens.
    form<Form1>();
    // Two sold reminders: one for sale 7 and one for sale 8, which does not exist.
    test::addmessage(folder, {1, int(MessageType::soldreminder), QStringLiteral("2025-06-16"), QStringLiteral("08:30"),
                              0, QStringLiteral("HAPPY BIRTHDAY!"), 7});
    test::addmessage(folder, {2, int(MessageType::soldreminder), QStringLiteral("2025-06-16"), QStringLiteral("08:30"),
                              0, QStringLiteral("HAPPY BIRTHDAY!"), 8});
    generalmessage *message = openmessagewindow(*readmessage(1));
    // A sold reminder's window offers View Customer.
    QCOMPARE(message->Command3->text(), QStringLiteral("View Customer"));
    message->Command3->click();
    sold *w = loadedform<sold>();
    QVERIFY(w && w->isVisible());
    QVERIFY(!w->gridmode());
    QCOMPARE(w->text(QStringLiteral("id")), QStringLiteral("7"));
    // The sale opens in record mode, with the commission shown as money.
    QCOMPARE(w->text(QStringLiteral("commission")), QStringLiteral("100.00"));
    // The one-sale view stays the window's view.
    click(*w, "Command5");
    QCOMPARE(gridids(*w), QStringList{"7"});

    // A sale that is gone.
    folder.dialogs().reset();
    // Opening the missing sale 8 fails with a message.
    QVERIFY(!openrecord(customerkind::sold, 8));
    QCOMPARE(folder.dialogs().texts(), QStringList{QStringLiteral("Message: That Customer Does Not Exist")});
    // The window is left on an empty view: a single blank row.
    QCOMPARE(gridids(*w), QStringList{""});
    // Closes the message windows still open, before the main form unloads.
    for (generalmessage *open : openmessagewindows())
        open->close();
    unloadform<Form1>();
}

void tst_sold::selectonfocus()
{
    ProgramFolder folder;
    addsale(folder, 1, QStringLiteral("Lee"), QStringLiteral("2025-03-02"));
    sold &w = form<sold>();
    w.show();
    // The window must be active so that focus moves into its boxes.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    opensale(w, 1);
    // The shared customer boxes plus the sold record's own boxes that select their text on focus.
    QStringList expected =
        customerboxnames()
        + QStringList{"construction", "basement", "garage",   "squarefeet", "bedrooms",        "bathrooms",      "lotx",
                      "loty",         "acres",    "datesold", "commission", "datelastcontact", "datenextcontact"};
    // The expected names are sorted; the helper's list must come in the same order.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(test::boxesselectingonfocus(&w), expected);
}

// Builds the test application and runs the slots.
QTEST_MAIN(tst_sold)
#include "tst_sold.moc"
