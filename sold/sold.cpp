/*
 * Builds the sold-properties window on top of RecordWindow. The static soldsetup describes fields,
 * grid columns, menus, mode lists and buttons, and the base constructor consumes it; the
 * constructor then adds the totals frames, lays out the record boxes, wires the commands, and
 * loads last. Each grid read runs beforegridrows, then gridrow once per row, then aftergridrows,
 * then aftercreategrid. Those hooks keep one SaleSums and one flag between them, and the last hook
 * shows either those sums or a saletotals query over the view. The net commission label follows
 * the commission and expenses boxes as they are edited and after a record is put in the form.
 */
#include "sold/sold.h"

#include "core/recordwindow/viewflow.h"
#include "core/storage/clock.h"
#include "core/storage/textrules.h"
#include "correspondence/labels.h"
#include "correspondence/letterhandoff.h"
#include "scheduling/appointment.h"
#include "scheduling/customerreminders.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagestore.h"
#include "sold/salesstore.h"
#include "sold/soldprint.h"
#include "sold/soldrec.h"
#include "sold/soldviews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldo {

namespace {

// The value labels of the Totals and the Averages frames, in the order SaleTotals gives their texts.
const QStringList totalnames{QStringLiteral("ttsold"), QStringLiteral("ttsales"), QStringLiteral("ttcom"),
                             QStringLiteral("ttexp"), QStringLiteral("ttnet")};
// totalnames has one more entry than averagenames, the sale count, which comes first;
// aftercleargrid relies on that position to show the count as "0" and every money figure as
// "0.00".
const QStringList averagenames{QStringLiteral("aasales"), QStringLiteral("aacom"), QStringLiteral("aaexp"),
                               QStringLiteral("aanet")};

} // namespace

// Runs in the constructor's initializer, before any member of sold exists, so it may use only
// static helpers and the clock. The default view is computed once, from the date on which the
// setup is built.
RecordSetup sold::soldsetup()
{
    RecordSetup s;
    s.kind = customerkind::sold;
    s.name = QStringLiteral("sold");
    s.designcaption = QStringLiteral("Sold Properties");
    s.defaultcaption = QStringLiteral("Homes Sold this Year: Quick Search for Others");
    s.defaultview = soldviews::defaultview(clock::today());

    s.fields = soldrec::fields();
    // Registers the keys agency0, agency1 and agency2, the same names the Agency column and
    // gridfields read below.
    for (int i = 0; i < 3; ++i)
        s.fieldboxes.insert(QStringLiteral("agency%1").arg(i), soldrec::agencybox(i));
    s.clearorder = soldrec::clearorder();
    s.checks = customerdatechecks({QStringLiteral("datesold"), true, QStringLiteral("Invalid Date Listed")});
    s.selectonfocus = customerboxnames()
                      + names({"construction", "basement", "garage", "squarefeet", "bedrooms", "bathrooms", "lotx",
                               "loty", "acres", "datesold", "commission", "datelastcontact", "datenextcontact"});
    s.picklists = housepicklists(QStringLiteral("customersource"));

    s.listcaption = QStringLiteral("Sold Homes");
    // Each column is a header, a width in twips, a lambda that makes the cell from the row, and
    // for some columns a sample text.
    s.columns = {
        namecolumn(),
        {QStringLiteral("Address"), 3000, [](const GridRow &r) { return r.text(QStringLiteral("soldaddress")); }},
        {QStringLiteral("City"), 2000, [](const GridRow &r) { return r.text(QStringLiteral("soldcity")); }},
        // Wider than 1200 twips when a cell needs it: a price of a million dollars shows whole.
        {QStringLiteral("Selling Price"), 1200,
         [](const GridRow &r) { return pricecell(r.value(QStringLiteral("sellingprice")).toDouble()); },
         QStringLiteral("$99,999,999.99")},
        {QStringLiteral("Date Sold"), 1200, [](const GridRow &r) { return r.date(QStringLiteral("datesold")); },
         QStringLiteral("00/00/0000")},
        {QStringLiteral("Agency"), 2000,
         [](const GridRow &r) {
             // Any nonzero stored value counts as a ticked agency box.
             return agencycell(r.value(QStringLiteral("agency0")).toInt() != 0,
                               r.value(QStringLiteral("agency1")).toInt() != 0,
                               r.value(QStringLiteral("agency2")).toInt() != 0);
         }},
    };
    // What the cells and the totals read.
    s.gridfields = names({"first", "last", "co_first", "co_last", "soldaddress", "soldcity", "sellingprice", "datesold",
                          "agency0", "agency1", "agency2", "commission", "expenses", "netcommission"});

    // The Birthdays and Customers to Contact items come first, then one item per
    // soldviews::dateviewitems entry. connectcommands walks the same list to wire showdateview, so
    // the menu and the wiring keep the same items.
    std::vector<MenuItem> views{{QStringLiteral("m_birthdays"), QStringLiteral("&Birthdays")},
                                {QStringLiteral("m_customerstocontact"), QStringLiteral("&Customers to Contact")}};
    for (const auto &item : soldviews::dateviewitems())
        views.push_back({QString::fromLatin1(item.name), QString::fromLatin1(item.text)});
    s.menus = {
        {QStringLiteral("m_file"),
         QStringLiteral("&File"),
         {{QStringLiteral("m_newcustomer"), QStringLiteral("&New Customer")},
          {QStringLiteral("m_searchcustomer"), QStringLiteral("&Search for Customer")},
          {QStringLiteral("m_deletecustomer"), QStringLiteral("&Delete Customer")},
          {QStringLiteral("m_import"), QStringLiteral("Import Sold Properties")},
          {QStringLiteral("m_exit"), QStringLiteral("E&xit")}}},
        {QStringLiteral("m_print"),
         QStringLiteral("&Print"),
         {{QStringLiteral("m_printletters"), QStringLiteral("Print &Letter(s)")},
          {QStringLiteral("m_printcustomer"), QStringLiteral("Print &Customer")},
          {QStringLiteral("m_printlist"), QStringLiteral("Print &List")},
          {QStringLiteral("m_printlabels"), QStringLiteral("Print &Labels")}}},
        {QStringLiteral("m_quicksearch"), QStringLiteral("&Quick Search"), views},
        {QStringLiteral("m_followup"),
         QStringLiteral("&Follow Up"),
         {{QStringLiteral("m_setappointment"), QStringLiteral("Set &Appointment")},
          {QStringLiteral("m_schmess"), QStringLiteral("Schedule Message Reminder")},
          {QStringLiteral("m_schlet"), QStringLiteral("Schedule Letter")}}},
    };
    // Command10, the exit button, is in the grid list and Command5, the close button, in the
    // record list, so each mode's list holds its own way out. Frame9_0 and Frame9_1 are the totals
    // frames buildtotals adds.
    s.gridmode = names({"Command10", "Frame10", "Frame9_0", "Frame9_1", "f_customerlist", "m_newcustomer",
                        "m_searchcustomer", "m_import", "m_exit", "m_printlist", "m_printlabels", "m_quicksearch"});
    s.recordmode = names({"Command5", "Command6", "Command7", "Command8", "Command9", "m_deletecustomer",
                          "m_printcustomer", "m_followup"});

    s.exitbutton = QStringLiteral("Command10");
    s.closebutton = QStringLiteral("Command5");
    s.closecaption = QStringLiteral("&Close Listing");
    s.navbuttons = {QStringLiteral("Command6"), QStringLiteral("Command7"), QStringLiteral("Command8"),
                    QStringLiteral("Command9")};
    s.searchbutton = QStringLiteral("Command4");
    s.quicksearchkey = QKeyCombination(Qt::ControlModifier, Qt::Key_L);
    s.newitem = QStringLiteral("m_newcustomer");
    s.deleteitem = QStringLiteral("m_deletecustomer");
    s.exititem = QStringLiteral("m_exit");
    s.stampbutton = QStringLiteral("Command1");
    s.stampbox = QStringLiteral("datelastcontact");
    s.historybox = QStringLiteral("contacthistory");
    // Each button is paired with the date box it fills; buildrecordview creates the same button
    // names next to those boxes. Command1 is also the stamp button for datelastcontact.
    s.datebuttons = {
        {QStringLiteral("Command2"), QStringLiteral("datenextcontact")},
        {QStringLiteral("Command3"), QStringLiteral("datesold")},
        {QStringLiteral("Command36"), QStringLiteral("birthday")},
        {QStringLiteral("Command37"), QStringLiteral("co_birthday")},
    };
    // A new record gets today's date in both date boxes and a ticked includeinprinting box.
    s.newtoday = names({"datesold", "datelastcontact"});
    s.newchecked = QStringLiteral("includeinprinting");
    s.newflag = 100;
    s.validateonnew = true;
    s.deletequestion = QStringLiteral("Delete Customer?");
    return s;
}

// The order matters. buildtotals must run before load, because aftercreategrid looks up the total
// labels with findChild and dereferences them. The record boxes, including the customer city box
// that connectcommands wires, must exist before the wiring.
sold::sold(QWidget *parent) : RecordWindow(soldsetup(), parent)
{
    buildtotals();
    buildrecordview();
    connectcommands();
    resize(1200, 830);
    load();
}

// For each value name, the lambda puts a right-aligned caption in column 0 and a value label
// starting at "0" in column 1. captions and values must be the same length: Totals passes five of
// each and Averages four. The width fits thirteen characters, "0000000000.00". The stretch on the
// row below the last one keeps the rows packed at the top.
void sold::buildtotals()
{
    auto frame = [this](const QString &name, const QString &caption, const QStringList &captions,
                        const QStringList &values) {
        QGroupBox *box = group(name, caption);
        auto *grid = new QGridLayout(box);
        grid->setVerticalSpacing(2);
        for (int i = 0; i < values.size(); ++i) {
            grid->addWidget(new QLabel(captions[i], box), i, 0, Qt::AlignRight);
            auto *value = new QLabel(QStringLiteral("0"), box);
            value->setObjectName(values[i]);
            value->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000.00")));
            grid->addWidget(value, i, 1);
        }
        grid->setRowStretch(static_cast<int>(values.size()), 1);
        return box;
    };
    const QStringList money{QStringLiteral("Sales: $"), QStringLiteral("Commission: $"), QStringLiteral("Expenses: $"),
                            QStringLiteral("Net Commission: $")};
    // Inserted at positions 1 and 2 of the bottom row, Totals before Averages.
    bottomrow()->insertWidget(1, frame(QStringLiteral("Frame9_0"), QStringLiteral("Totals"),
                                       QStringList{QStringLiteral("Total Sold:")} + money, totalnames));
    bottomrow()->insertWidget(2, frame(QStringLiteral("Frame9_1"), QStringLiteral("Averages"), money, averagenames));
}

void sold::buildrecordview()
{
    // narrow is the width of four M's and figure twice that. Numbers get figure, the state box
    // gets narrow and the zip box twice narrow.
    const int narrow = fontMetrics().horizontalAdvance(QStringLiteral("MMMM"));
    const int figure = narrow * 2;
    auto label = [this](const QString &text) { return new QLabel(text, this); };

    // Customer.
    QGroupBox *customer = group(QStringLiteral("Frame2"), QStringLiteral("Customer"));
    addcustomerrows(formlayout(customer));

    // Notes, with the hidden id of the sale on screen.
    QGroupBox *notes = notesgroup(QStringLiteral("Frame3"));

    // Property Sold.
    QGroupBox *property = group(QStringLiteral("f_listinginfo"), QStringLiteral("Property Sold"));
    QGridLayout *p = formlayout(property);
    addformrow(p, QStringLiteral("Business Name:"), {textbox(QStringLiteral("soldbusiness"))});
    addformrow(p, QStringLiteral("Address:"), {textbox(QStringLiteral("soldaddress"))});
    addformrow(p, QStringLiteral("City State Zip:"),
               {textbox(QStringLiteral("soldcity")), textbox(QStringLiteral("soldstate"), narrow),
                textbox(QStringLiteral("soldzip"), narrow * 2)});
    addformrow(p, QStringLiteral("Construction:"), {dropdown(QStringLiteral("construction"))});
    auto figurerow = [&](QGridLayout *grid, const QString &caption, const char *name) {
        addformrow(grid, caption, {textbox(QString::fromLatin1(name), figure), nullptr});
    };
    figurerow(p, QStringLiteral("Square Feet:"), "squarefeet");
    figurerow(p, QStringLiteral("# Bedrooms:"), "bedrooms");
    figurerow(p, QStringLiteral("Bathrooms:"), "bathrooms");
    addformrow(p, QStringLiteral("Basement:"), {dropdown(QStringLiteral("basement"))});
    addformrow(p, QStringLiteral("Garage:"), {dropdown(QStringLiteral("garage"))});
    addformrow(p, QStringLiteral("Lot X-Y:"),
               {textbox(QStringLiteral("lotx"), figure), label(QStringLiteral("X")),
                textbox(QStringLiteral("loty"), figure), nullptr});
    figurerow(p, QStringLiteral("Acres:"), "acres");

    // Sale Information.
    QGroupBox *sale = group(QStringLiteral("f_customerinfo"), QStringLiteral("Sale Information"));
    QGridLayout *si = formlayout(sale);
    addformrow(
        si, QStringLiteral("Date Sold:"),
        {textbox(QStringLiteral("datesold"), datewidth()), smalldatebutton(QStringLiteral("Command3")), nullptr});
    addformrow(si, QStringLiteral("Customer Source:"), {dropdown(QStringLiteral("customersource"))});

    // You are...: the agent's part in the sale, any combination.
    QGroupBox *agency = group(QStringLiteral("Frame4"), QStringLiteral("You are..."));
    auto *a = new QVBoxLayout(agency);
    a->setContentsMargins(9, 4, 9, 4);
    a->setSpacing(3);
    // The doubled ampersand shows as one "&", since a single one would mark a keyboard mnemonic;
    // the print sheet uses a plain "&".
    const char *const parts[3] = {"Listing Agent", "Selling Agent", "Listing && Selling Agent"};
    for (int i = 0; i < 3; ++i)
        a->addWidget(checkbox(soldrec::agencybox(i), QString::fromLatin1(parts[i])));

    // Money Made.
    QGroupBox *money = group(QStringLiteral("Frame5"), QStringLiteral("Money Made"));
    QGridLayout *m = formlayout(money);
    figurerow(m, QStringLiteral("Selling Price: $"), "sellingprice");
    figurerow(m, QStringLiteral("Commission Rate %:"), "commissionrate");
    figurerow(m, QStringLiteral("Commission: $"), "commission");
    figurerow(m, QStringLiteral("Expenses: $"), "expenses");
    // The net commission is a label, not an editable box. Its text is set only by recomputenet and
    // the after-hooks, and it is twice figure wide so large differences show whole.
    QLabel *net = fieldlabel(QStringLiteral("netcommission"));
    net->setText(QStringLiteral("0"));
    net->setMinimumWidth(figure * 2);
    addformrow(m, QStringLiteral("Net Commission: $"), {net, nullptr});

    // The other agents.
    auto agentframe = [&](const char *name, const QString &caption, const char *prefix) {
        QGroupBox *frame = group(QString::fromLatin1(name), caption);
        QGridLayout *g = formlayout(frame);
        const QString base = QString::fromLatin1(prefix);
        addformrow(g, QStringLiteral("Name:"), {textbox(base + QStringLiteral("name"))});
        addformrow(g, QStringLiteral("Company:"), {textbox(base + QStringLiteral("company"))});
        addformrow(g, QStringLiteral("Phone #:"), {textbox(base + QStringLiteral("phone"))});
        return frame;
    };
    QGroupBox *listingagent = agentframe("Frame7", QStringLiteral("Listing Agent (if not you)"), "listing");
    QGroupBox *sellingagent = agentframe("Frame8", QStringLiteral("Selling Agent (if not you)"), "selling");

    // Contact Information.
    QGroupBox *contact = group(QStringLiteral("Frame6"), QStringLiteral("Contact Information"));
    QGridLayout *ct = formlayout(contact);
    addformrow(ct, QStringLiteral("Date/Last Contact:"),
               {textbox(QStringLiteral("datelastcontact"), datewidth()), smalldatebutton(QStringLiteral("Command1")),
                nullptr});
    addformrow(ct, QStringLiteral("Next Contact Date:"),
               {textbox(QStringLiteral("datenextcontact"), datewidth()), smalldatebutton(QStringLiteral("Command2")),
                nullptr});
    // The caption and the memo span both columns. Only the memo's row stretches, so it takes any
    // extra height, and the printing checkbox stays on the last row.
    ct->addWidget(label(QStringLiteral("Contact Notes")), ct->rowCount(), 0, 1, 2);
    const int historyrow = ct->rowCount();
    ct->addWidget(memo(QStringLiteral("contacthistory")), historyrow, 0, 1, 2);
    ct->setRowStretch(historyrow, 1);
    ct->addWidget(checkbox(QStringLiteral("includeinprinting"), QStringLiteral("Include in Printing?")), ct->rowCount(),
                  0, 1, 2);

    // Three columns: the customer and the other agents; the property, the sale and the notes; the money
    // and the contacts.
    auto *left = new QVBoxLayout;
    left->addWidget(customer);
    left->addWidget(listingagent);
    left->addWidget(sellingagent);
    left->addStretch(1);
    auto *middle = new QVBoxLayout;
    middle->addWidget(property);
    middle->addWidget(sale);
    middle->addWidget(agency);
    middle->addWidget(notes, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(money);
    right->addWidget(contact, 1);
    auto *columns = new QHBoxLayout;
    // The customer's names and address want the room more than the short money figures.
    columns->addLayout(left, 12);
    columns->addLayout(middle, 9);
    columns->addLayout(right, 8);

    // The three columns take all extra height, with the record buttons in a row beneath them.
    auto *view = new QVBoxLayout(recordframe());
    view->addLayout(columns, 1);
    view->addLayout(recordbuttonrow());

    // Tabbing goes through the boxes in clear order, with the date buttons placed by
    // withdatebuttons, then the close and navigation buttons, and ends on id.
    settaborder(withdatebuttons(soldrec::clearorder())
                + names({"Command5", "Command6", "Command7", "Command8", "Command9", "id"}));

    // The net commission follows the two boxes as they change, so whatever writes the record next
    // stores the difference the boxes show.
    for (const char *name : {"commission", "expenses"})
        connect(qobject_cast<QLineEdit *>(box(QString::fromLatin1(name))), &QLineEdit::textChanged, this,
                [this] { recomputenet(); });
}

void sold::connectcommands()
{
    // A table from control names to member functions. "city" is a box, not a menu item; it goes to
    // citylookup.
    const std::pair<const char *, void (sold::*)()> commands[] = {
        {"m_searchcustomer", &sold::m_searchcustomer_Click},
        {"m_import", &sold::m_import_Click},
        {"m_birthdays", &sold::m_birthdays_Click},
        {"m_customerstocontact", &sold::m_customerstocontact_Click},
        {"m_printletters", &sold::m_printletters_Click},
        {"m_printcustomer", &sold::m_printcustomer_Click},
        {"m_printlist", &sold::m_printlist_Click},
        {"m_printlabels", &sold::m_printlabels_Click},
        {"m_setappointment", &sold::m_setappointment_Click},
        {"m_schmess", &sold::m_schmess_Click},
        {"m_schlet", &sold::m_schlet_Click},
        {"city", &sold::citylookup},
    };
    // Before C++20 a lambda cannot capture a structured binding, so slot is copied into an
    // init-capture.
    for (const auto &[name, slot] : commands)
        wire(QString::fromLatin1(name), [this, slot = slot] { (this->*slot)(); });
    for (const auto &item : soldviews::dateviewitems()) {
        const QString name = QString::fromLatin1(item.name);
        // name is captured by value, so each item's lambda keeps its own name after the loop moves
        // on.
        wire(name, [this, name] { showdateview(name); });
    }
}

// ---------------------------------------------------------------------------------------------------
// The record and its money

void sold::recomputenet()
{
    // Runs on each textChanged of either money box and after a record reaches the form. It writes
    // the text soldrec::netcommission makes from the two boxes' current texts.
    settext(QStringLiteral("netcommission"),
            soldrec::netcommission(text(QStringLiteral("commission")), text(QStringLiteral("expenses"))));
}

void sold::afterclearform()
{
    // A cleared form shows "0", while a new record shows "0.00" (see afternewdefaults).
    settext(QStringLiteral("netcommission"), QStringLiteral("0"));
}

void sold::afternewdefaults()
{
    settext(QStringLiteral("netcommission"), QStringLiteral("0.00"));
}

void sold::afterrectoform()
{
    // The stored amounts are reformatted through soldrec::moneybox before the difference is taken.
    // The explicit call afterwards sets the label even if the reformatting left both texts as they
    // were.
    for (const QString &name : {QStringLiteral("commission"), QStringLiteral("expenses")})
        settext(name, soldrec::moneybox(text(name)));
    recomputenet();
}

void sold::newrecordclosed()
{
    ReminderRun run;
    // Birthday reminders of the sold kind are scheduled from the customer boxes of the record just
    // closed.
    schedulebirthdays(MessageType::soldreminder, customerboxes(*this));
}

// ---------------------------------------------------------------------------------------------------
// The grid's totals and averages

void sold::beforegridrows()
{
    // The sums and the flag are reset before each read, so a read that fails part way leaves
    // summedread_ false and no sums from an earlier read remain.
    readsums_ = SaleSums();
    summedread_ = false;
}

void sold::gridrow(const GridRow &row)
{
    // The four amounts go to SaleSums as read from the row; how each one is turned into a number
    // is left to SaleSums.
    readsums_.add(row.value(QStringLiteral("sellingprice")), row.value(QStringLiteral("commission")),
                  row.value(QStringLiteral("expenses")), row.value(QStringLiteral("netcommission")));
}

void sold::aftergridrows(bool everyrecord)
{
    // everyrecord is true only when the read reached every row of its view; only then does
    // aftercreategrid trust readsums_.
    summedread_ = everyrecord;
}

void sold::aftercreategrid()
{
    // The sums kept while the grid's rows were read. A read that did not reach the end of the view, or
    // an amount that could not be read as a number, leaves them to the view's own count and sums; a view
    // that cannot be read shows no figures rather than 0.
    std::optional<SaleTotals> sums = summedread_ ? readsums_.totals() : std::nullopt;
    // For example, a read that stopped after 200 of 500 rows leaves summedread_ false, so the
    // totals come from a saletotals query over all 500. With no open list, the totals are a
    // default SaleTotals. A failed query clears the labels.
    if (!sums)
        sums = list().isopen() ? saletotals(database(), list().view()) : SaleTotals();
    if (!sums) {
        gridunread();
        return;
    }
    const SaleTotals shown = *sums;
    const QStringList totals = shown.totals();
    // totals() must give at least as many texts as totalnames has names, five: the count and the
    // four sums.
    for (int i = 0; i < totalnames.size(); ++i)
        findChild<QLabel *>(totalnames[i])->setText(totals[i]);
    // An empty view leaves the averages as they were.
    const QStringList averages = shown.averages();
    for (int i = 0; i < averages.size(); ++i)
        findChild<QLabel *>(averagenames[i])->setText(averages[i]);
}

void sold::gridunread()
{
    // The labels are left blank rather than "0", so a view that could not be read looks different
    // from an empty one.
    for (const QString &name : totalnames + averagenames)
        findChild<QLabel *>(name)->clear();
}

void sold::aftercleargrid()
{
    // The count shows "0" and the money figures "0.00", unlike the bare "0" the labels start with
    // in buildtotals.
    findChild<QLabel *>(totalnames[0])->setText(QStringLiteral("0"));
    for (const QString &name : totalnames.mid(1) + averagenames)
        findChild<QLabel *>(name)->setText(QStringLiteral("0.00"));
}

// ---------------------------------------------------------------------------------------------------
// Views and searches

void sold::showdateview(const QString &name)
{
    // Scans the date view items for the given name. An unknown name changes nothing, and each item
    // whose name matches sets the view, with the period's view built from today and that item's
    // caption.
    for (const auto &item : soldviews::dateviewitems()) {
        if (name == QLatin1String(item.name))
            setview(soldviews::dateview(item.period, clock::today()), QString::fromLatin1(item.caption));
    }
}

void sold::m_birthdays_Click()
{
    // The birthdays pass, run over the window's record views with today's date.
    showflagpass(recordviews(*this), soldviews::birthdays(), clock::today());
}

void sold::m_customerstocontact_Click()
{
    showflagpass(recordviews(*this), soldviews::customerstocontact(), clock::today());
}

void sold::quicksearch()
{
    // The view is made from the texts of the sname and scity controls.
    setview(
        soldviews::quicksearch(boxtext(control(QStringLiteral("sname"))), boxtext(control(QStringLiteral("scity")))));
}

// ---------------------------------------------------------------------------------------------------
// Printouts and hand-offs

void sold::m_printcustomer_Click()
{
    // The sheet is built from the form's boxes as they stand, not from the stored record.
    printsheet(soldprint::recordsheet(this));
}

void sold::m_printlist_Click()
{
    printlist();
}

void sold::m_printlabels_Click()
{
    // The text passed in is the message this hand-off uses; customerkind::sold selects this
    // window's customers.
    handofflabels(customerkind::sold, QStringLiteral("No Active Customers"), this);
}

void sold::m_printletters_Click()
{
    printletters(*this, QStringLiteral("No Active Customers"));
}

void sold::m_setappointment_Click()
{
    setappointment(customerkind::sold, *this);
}

QString sold::summary() const
{
    // Used by m_schmess_Click to begin the reminder's text.
    return customersummary(*this);
}

void sold::m_schmess_Click()
{
    schedulecustomerreminder(customerkind::sold, *this, summary());
}

void sold::m_schlet_Click()
{
    schedulecustomerletter(customerkind::sold, *this);
}

} // namespace keldo
