/*
 * Defines the prospect record window on top of RecordWindow. prospectsetup fills a RecordSetup
 * with the prospect's fields, pick lists, list columns and menus. It also records which controls
 * belong to list mode or record mode, and which buttons and menu items serve for navigation,
 * search, save, delete, dates and new records. The constructor hands that setup to RecordWindow,
 * builds the record view, wires the other menu items, loads, and then captions the feature check
 * boxes from the shared feature list. Hooks set the window title for the list and for each record,
 * and schedule reminders when a new prospect is closed. The menu handlers pass on to view, print,
 * label, appointment and reminder functions.
 */
#include "prospects/prospect.h"

#include "core/recordwindow/viewflow.h"
#include "core/storage/clock.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "correspondence/labels.h"
#include "correspondence/letterhandoff.h"
#include "prospects/prospectprint.h"
#include "prospects/prospectrec.h"
#include "prospects/prospectreminders.h"
#include "prospects/prospectsearch.h"
#include "prospects/prospectviews.h"
#include "scheduling/appointment.h"

#include <QAction>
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

RecordSetup prospect::prospectsetup()
{
    // Every name given here is an object name of a control or menu item that the window builds.
    RecordSetup s;
    s.kind = customerkind::prospect;
    s.name = QStringLiteral("prospect");
    s.recordframe = QStringLiteral("f_customerinfo");
    s.recordcaption = QStringLiteral("Personal Information");
    s.designcaption = QStringLiteral("Listing and Sale Prospects");
    s.defaultview = prospectviews::defaultview();

    s.fields = prospectrec::fields();
    s.fieldboxes = prospectrec::fieldboxes();
    s.clearorder = prospectrec::clearorder();
    // The date-acquired and date-in-market boxes each get their own error message.
    s.checks = customerdatechecks({QStringLiteral("dateacquired"), true, QStringLiteral("Invalid Date Acquired")},
                                  {{QStringLiteral("dateinmarket"), false, QStringLiteral("Invalid Date in Market")}});
    // Focus selects the text in the shared customer boxes plus the prospect's home, price, date
    // and pick-list boxes.
    s.selectonfocus = customerboxnames()
                      + names({"cities", "streets", "subdivision", "squarefeet", "rooms", "bedrooms", "bathrooms",
                               "acres", "price", "dateacquired", "dateinmarket", "datelastcontact", "datenextcontact",
                               "construction", "basement", "garage", "prospectsource"});
    s.picklists = housepicklists(QStringLiteral("prospectsource"));
    // The interest level list comes from the record's fixed levels, not from a pick-list name.
    s.picklists.push_back({QStringLiteral("interestlevel"), QString(), prospectrec::interestlevels()});

    s.listcaption = QStringLiteral("Prospects");
    // These are the fields read for each list row; the columns below show a subset of them.
    s.gridfields = names(
        {"first", "last", "co_first", "co_last", "address", "city", "homephone", "dateacquired", "interestlevel"});
    // After the name column, each column reads one field of the row. Date Acquired goes through
    // r.date; the others go through r.text.
    s.columns = {
        namecolumn(),
        {QStringLiteral("Address"), 3000, [](const GridRow &r) { return r.text(QStringLiteral("address")); }},
        {QStringLiteral("City"), 2000, [](const GridRow &r) { return r.text(QStringLiteral("city")); }},
        {QStringLiteral("Phone #"), 1500, [](const GridRow &r) { return r.text(QStringLiteral("homephone")); }},
        {QStringLiteral("Date Acquired"), 1500,
         [](const GridRow &r) { return r.date(QStringLiteral("dateacquired")); }},
        {QStringLiteral("Interest Level"), 2000,
         [](const GridRow &r) { return r.text(QStringLiteral("interestlevel")); }},
    };

    // Four top menus. Each item's first string is the object name that wire, gridmode and
    // recordmode use.
    s.menus = {
        {QStringLiteral("m_file"),
         QStringLiteral("&File"),
         {{QStringLiteral("m_newprospect"), QStringLiteral("New Prospect")},
          {QStringLiteral("m_searchprospect"), QStringLiteral("&Search for Prospect")},
          {QStringLiteral("m_deleteprospect"), QStringLiteral("&Delete Prospect")},
          {QStringLiteral("m_saveprospect"), QStringLiteral("&Save Prospect")},
          {QStringLiteral("m_import"), QStringLiteral("Import Prospects")},
          {QStringLiteral("m_exit"), QStringLiteral("E&xit")}}},
        {QStringLiteral("m_print"),
         QStringLiteral("&Print"),
         {{QStringLiteral("m_printletters"), QStringLiteral("Print Letter(s)")},
          {QStringLiteral("m_printprospect"), QStringLiteral("Print Prospect")},
          {QStringLiteral("m_printlist"), QStringLiteral("Print List")},
          {QStringLiteral("m_printlabels"), QStringLiteral("Print Labels")}}},
        {QStringLiteral("m_quicksearch"),
         QStringLiteral("&Quick Search"),
         {{QStringLiteral("m_birthdays"), QStringLiteral("Birthdays")},
          {QStringLiteral("m_prospectstocontact"), QStringLiteral("Prospects to Contact")},
          {QStringLiteral("m_allprospects"), QStringLiteral("All Prospects")}}},
        {QStringLiteral("m_followup"),
         QStringLiteral("&Follow Up"),
         {{QStringLiteral("m_appointment"), QStringLiteral("Set Appointment")},
          {QStringLiteral("m_schmes"), QStringLiteral("Schedule Message Reminder")},
          {QStringLiteral("m_schlet"), QStringLiteral("Schedule Letter")}}},
    };
    // Controls and items tied to the list view. For example, New, Search, Import, list printing
    // and labels belong here, while the record buttons below belong to the record view.
    s.gridmode = names({"f_customerlist", "Frame10", "Command11", "m_newprospect", "m_searchprospect", "m_import",
                        "m_exit", "m_printlist", "m_printlabels", "m_quicksearch"});
    s.recordmode = names({"Command5", "Command6", "Command7", "Command8", "Command9", "m_deleteprospect",
                          "m_saveprospect", "m_printprospect", "m_followup", "m_appointment"});

    // The reverse of the listing window: Command10 searches, Command11 leaves.
    s.exitbutton = QStringLiteral("Command11");
    s.searchbutton = QStringLiteral("Command10");
    // The close button gets a prospect-specific caption.
    s.closebutton = QStringLiteral("Command5");
    s.closecaption = QStringLiteral("&Close Prospect");
    s.navbuttons = {QStringLiteral("Command6"), QStringLiteral("Command7"), QStringLiteral("Command8"),
                    QStringLiteral("Command9")};
    // New is wired by the window: the interest level is chosen after the first write.
    s.saveitem = QStringLiteral("m_saveprospect");
    s.deleteitem = QStringLiteral("m_deleteprospect");
    s.exititem = QStringLiteral("m_exit");
    s.stampbutton = QStringLiteral("Command1");
    s.stampbox = QStringLiteral("datelastcontact");
    s.historybox = QStringLiteral("contacthistory");
    // The close box unloads the window and leaves the main window where it is.
    s.closeboxforward = false;
    // Each date button is paired with the box it fills. For example, Command36 fills the birthday
    // and Command2 fills the next contact date.
    s.datebuttons = {
        {QStringLiteral("Command2"), QStringLiteral("datenextcontact")},
        {QStringLiteral("Command3"), QStringLiteral("dateacquired")},
        {QStringLiteral("Command4"), QStringLiteral("dateinmarket")},
        {QStringLiteral("Command36"), QStringLiteral("birthday")},
        {QStringLiteral("Command37"), QStringLiteral("co_birthday")},
    };
    // A new record gets today's date in these two boxes and starts with includeinprinting checked.
    s.newtoday = names({"dateacquired", "datelastcontact"});
    s.newchecked = QStringLiteral("includeinprinting");
    s.newflag = 100;
    s.validateonnew = true;
    s.savedmessage = QStringLiteral("Prospect Saved");
    s.deletequestion = QStringLiteral("Delete Prospect?");
    return s;
}

prospect::prospect(QWidget *parent) : RecordWindow(prospectsetup(), parent)
{
    buildrecordview();
    connectmenus();
    resize(1220, 800);
    // Load runs after the view is built and the menus are wired, so the boxes it fills already
    // exist.
    load();
    // Captions come last because they need the check boxes made by buildrecordview.
    captionfeatures();
}

void prospect::buildrecordview()
{
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    // Narrow boxes are as wide as four "M"s in the window's font; figure boxes are twice that.
    const int narrow = fontMetrics().horizontalAdvance(QStringLiteral("MMMM"));
    const int figure = narrow * 2;

    // Customer.
    QGroupBox *customer = group(QStringLiteral("Frame2"), QStringLiteral("Customer"));
    QGridLayout *c = formlayout(customer);
    addformrow(
        c, QStringLiteral("Name:"),
        {textbox(QStringLiteral("first")), textbox(QStringLiteral("middle"), narrow), textbox(QStringLiteral("last"))});
    addformrow(c, QStringLiteral("Business Name:"), {textbox(QStringLiteral("businessname"))});
    addformrow(c, QStringLiteral("Address:"), {textbox(QStringLiteral("address"))});
    addformrow(c, QStringLiteral("City State Zip:"),
               {textbox(QStringLiteral("city")), textbox(QStringLiteral("state"), narrow),
                textbox(QStringLiteral("zip"), narrow * 2)});
    addformrow(c, QStringLiteral("Home Phone:"), {textbox(QStringLiteral("homephone"))});
    addformrow(c, QStringLiteral("Work Phone:"), {textbox(QStringLiteral("workphone"))});
    addformrow(c, QStringLiteral("Cell Phone:"), {textbox(QStringLiteral("cellphone"))});
    addformrow(c, QStringLiteral("Fax:"), {textbox(QStringLiteral("fax"))});
    addformrow(c, QStringLiteral("Email:"), {textbox(QStringLiteral("email"))});
    addformrow(c, QStringLiteral("Employer:"), {textbox(QStringLiteral("employer"))});
    addformrow(
        c, QStringLiteral("Birthday:"),
        {textbox(QStringLiteral("birthday"), datewidth()), smalldatebutton(QStringLiteral("Command36")), nullptr});
    addformrow(c, QStringLiteral("Co-Name:"),
               {textbox(QStringLiteral("co_first")), textbox(QStringLiteral("co_middle"), narrow),
                textbox(QStringLiteral("co_last"))});
    addformrow(
        c, QStringLiteral("Co-Birthday:"),
        {textbox(QStringLiteral("co_birthday"), datewidth()), smalldatebutton(QStringLiteral("Command37")), nullptr});

    // Notes, with the hidden id of the prospect on screen.
    QGroupBox *notes = notesgroup(QStringLiteral("Frame3"));

    // The home they have or want, with its features in two columns of eleven.
    QGroupBox *home = group(QStringLiteral("f_homedesired"), QStringLiteral("Home Information or Home Desired"));
    QGridLayout *h = formlayout(home);
    addformrow(h, QStringLiteral("Cities Desired:"), {textbox(QStringLiteral("cities"))});
    addformrow(h, QStringLiteral("Streets:"), {textbox(QStringLiteral("streets"))});
    // A figure row is a single box at figure width, followed by the same nullptr entry as the date
    // rows.
    auto figurerow = [&](const QString &caption, const char *name) {
        addformrow(h, caption, {textbox(QString::fromLatin1(name), figure), nullptr});
    };
    figurerow(QStringLiteral("Square Feet:"), "squarefeet");
    figurerow(QStringLiteral("# Rooms:"), "rooms");
    figurerow(QStringLiteral("# Bedrooms:"), "bedrooms");
    figurerow(QStringLiteral("Bathrooms:"), "bathrooms");
    addformrow(h, QStringLiteral("Basement:"), {dropdown(QStringLiteral("basement"))});
    addformrow(h, QStringLiteral("Garage:"), {dropdown(QStringLiteral("garage"))});
    figurerow(QStringLiteral("Acres:"), "acres");
    addformrow(h, QStringLiteral("Subdivision:"), {textbox(QStringLiteral("subdivision"))});
    addformrow(h, QStringLiteral("Price: $"), {textbox(QStringLiteral("price"), figure * 2), nullptr});
    addformrow(h, QStringLiteral("Construction:"), {dropdown(QStringLiteral("construction"))});
    auto *features = new QGridLayout;
    features->setVerticalSpacing(0);
    // With half the count per column, box i goes to row i % half and column i / half. For 22
    // features, half is 11 and feature 14 lands in row 3 of column 1.
    const int half = prospectrec::featurecount / 2;
    for (int i = 0; i < prospectrec::featurecount; ++i)
        features->addWidget(checkbox(prospectrec::featurebox(i), QString()), i % half, i / half);
    // The feature grid takes the next free row across both columns; the stretch row below keeps
    // everything packed at the top.
    h->addLayout(features, h->rowCount(), 0, 1, 2);
    h->setRowStretch(h->rowCount(), 1);

    // Prospect Particulars.
    QGroupBox *particulars = group(QStringLiteral("Frame5"), QStringLiteral("Prospect Particulars"));
    QGridLayout *p = formlayout(particulars);
    addformrow(p, QStringLiteral("Interest Level:"), {dropdown(QStringLiteral("interestlevel"))});
    addformrow(
        p, QStringLiteral("Date Acquired:"),
        {textbox(QStringLiteral("dateacquired"), datewidth()), smalldatebutton(QStringLiteral("Command3")), nullptr});
    addformrow(
        p, QStringLiteral("Date in Market:"),
        {textbox(QStringLiteral("dateinmarket"), datewidth()), smalldatebutton(QStringLiteral("Command4")), nullptr});
    addformrow(p, QStringLiteral("Prospect Source:"), {dropdown(QStringLiteral("prospectsource"))});

    // Prospect Type.
    QGroupBox *types = group(QStringLiteral("Frame8"), QStringLiteral("Prospect Type"));
    auto *t = new QHBoxLayout(types);
    // Type box 0 is the listing prospect, box 1 the buying prospect.
    t->addWidget(checkbox(prospectrec::typebox(0), QStringLiteral("Listing Prospect")));
    t->addWidget(checkbox(prospectrec::typebox(1), QStringLiteral("Buying Prospect")));
    t->addStretch(1);

    // Contact Information.
    QGroupBox *contact = group(QStringLiteral("Frame6"), QStringLiteral("Contact Information"));
    auto *ct = new QVBoxLayout(contact);
    auto *dates = new QGridLayout;
    dates->addWidget(label(QStringLiteral("Date/Last Contact:")), 0, 0);
    dates->addWidget(textbox(QStringLiteral("datelastcontact"), datewidth()), 0, 1);
    dates->addWidget(smalldatebutton(QStringLiteral("Command1")), 0, 2);
    dates->addWidget(label(QStringLiteral("Next Contact Date:")), 1, 0);
    dates->addWidget(textbox(QStringLiteral("datenextcontact"), datewidth()), 1, 1);
    dates->addWidget(smalldatebutton(QStringLiteral("Command2")), 1, 2);
    // The stretch in column 3 keeps the dates and buttons packed at the left.
    dates->setColumnStretch(3, 1);
    ct->addLayout(dates);
    ct->addWidget(label(QStringLiteral("Contact Notes")));
    ct->addWidget(memo(QStringLiteral("contacthistory")), 1);
    ct->addWidget(checkbox(QStringLiteral("includeinprinting"), QStringLiteral("Include in Printing?")));

    // Three columns: the person and notes; the home; the particulars, types and contacts.
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(customer);
    left->addWidget(notes, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(particulars);
    right->addWidget(types);
    right->addWidget(contact, 1);
    // The stretch factors 12, 9 and 8 share spare width between the person, home and particulars
    // columns.
    columns->addLayout(left, 12);
    columns->addWidget(home, 9);
    columns->addLayout(right, 8);

    QGroupBox *record = recordframe();
    auto *view = new QVBoxLayout(record);
    view->addLayout(columns, 1);
    view->addLayout(recordbuttonrow());

    // Tab order goes person, notes, home, features, particulars, types and contacts, then the date
    // buttons, the record buttons, and finally id.
    QStringList order =
        names({"first",    "middle",      "last",      "businessname", "address",     "city",     "state",
               "zip",      "homephone",   "workphone", "cellphone",    "fax",         "email",    "employer",
               "birthday", "co_first",    "co_middle", "co_last",      "co_birthday", "notes",    "cities",
               "streets",  "squarefeet",  "rooms",     "bedrooms",     "bathrooms",   "basement", "garage",
               "acres",    "subdivision", "price",     "construction"});
    for (int i = 0; i < prospectrec::featurecount; ++i)
        order << prospectrec::featurebox(i);
    order << names({"interestlevel", "dateacquired", "dateinmarket", "prospectsource"});
    for (int i = 0; i < prospectrec::typecount; ++i)
        order << prospectrec::typebox(i);
    order << names({"datelastcontact", "datenextcontact", "contacthistory", "includeinprinting", "Command36",
                    "Command37", "Command3", "Command4", "Command1", "Command2", "Command5", "Command6", "Command7",
                    "Command8", "Command9", "id"});
    settaborder(order);
}

void prospect::connectmenus()
{
    // Only in record mode is there an interest box to set after newrecord.
    wire(QStringLiteral("m_newprospect"), [this] {
        newrecord();
        // Shown, not stored: the new prospect keeps an empty level until its next save.
        if (!gridmode())
            qobject_cast<QComboBox *>(box(QStringLiteral("interestlevel")))->setCurrentIndex(0);
    });
    // The remaining items, each mapped to its handler. The same wire call also connects the city
    // box to citylookup.
    const std::pair<const char *, void (prospect::*)()> commands[] = {
        {"m_searchprospect", &prospect::m_searchprospect_Click},
        {"m_import", &prospect::m_import_Click},
        {"m_allprospects", &prospect::m_allprospects_Click},
        {"m_birthdays", &prospect::m_birthdays_Click},
        {"m_prospectstocontact", &prospect::m_prospectstocontact_Click},
        {"m_printletters", &prospect::m_printletters_Click},
        {"m_printprospect", &prospect::m_printprospect_Click},
        {"m_printlist", &prospect::m_printlist_Click},
        {"m_printlabels", &prospect::m_printlabels_Click},
        {"m_appointment", &prospect::m_appointment_Click},
        {"m_schmes", &prospect::m_schmes_Click},
        {"m_schlet", &prospect::m_schlet_Click},
        {"city", &prospect::citylookup},
    };
    for (const auto &[name, slot] : commands)
        wire(QString::fromLatin1(name), [this, slot = slot] { (this->*slot)(); });
}

void prospect::captionfeatures()
{
    const QStringList &captions = state().features;
    for (int i = 0; i < prospectrec::featurecount; ++i) {
        // A box that is not a check box is skipped. A missing caption gives an empty label,
        // through value(i).
        if (auto *check = qobject_cast<QCheckBox *>(box(prospectrec::featurebox(i))))
            check->setText(trimblanks(captions.value(i)));
    }
}

void prospect::aftercreategrid()
{
    setWindowTitle(QStringLiteral("Prospects"));
}

void prospect::afterrectoform()
{
    // Fields are read trimmed. For example, first "Ann", last "Lee", co_first "Bob" and co_last
    // "Lee" give "Ann Lee & Bob Lee". When co_first is blank, co_last is ignored as well.
    auto t = [this](const char *name) { return trimblanks(text(QString::fromLatin1(name))); };
    QString caption = t("first") + u' ' + t("last");
    if (!t("co_first").isEmpty())
        caption += QStringLiteral(" & ") + t("co_first") + u' ' + t("co_last");
    setWindowTitle(caption);
}

void prospect::newrecordclosed()
{
    // The reminders for a new prospect are scheduled when that new record is closed.
    prospectreminders::schedulenewprospectreminders(*this);
}

void prospect::m_searchprospect_Click()
{
    // Unloaded without bringing the main window forward: the search window takes its place.
    unload(false);
    // The search window replaces this one on screen and is brought to the front.
    prospectsearch &search = form<prospectsearch>();
    search.show();
    search.raise();
    search.activateWindow();
}

void prospect::m_allprospects_Click()
{
    // The text is passed along with the view of all prospects.
    showview(prospectviews::allprospects(), QStringLiteral("No Active Prospects"));
}

void prospect::m_birthdays_Click()
{
    // Both quick views compare against today's date from the program clock.
    showflagpass(recordviews(*this), prospectviews::birthdays(), clock::today());
}

void prospect::m_prospectstocontact_Click()
{
    showflagpass(recordviews(*this), prospectviews::prospectstocontact(), clock::today());
}

void prospect::quicksearch()
{
    // The quick search reads the name and city from the sname and scity boxes.
    setview(prospectviews::quicksearch(boxtext(control(QStringLiteral("sname"))),
                                       boxtext(control(QStringLiteral("scity")))));
}

void prospect::m_printletters_Click()
{
    printletters(*this, QStringLiteral("No Active Prospects"));
}
void prospect::m_printprospect_Click()
{
    // Prints the sheet built from the prospect on screen.
    printsheet(prospectprint::recordsheet(this));
}

void prospect::m_printlist_Click()
{
    printlist();
}
void prospect::m_printlabels_Click()
{
    // Labels are handed off for the prospect kind, with the same text as the other prospect views.
    handofflabels(customerkind::prospect, QStringLiteral("No Active Prospects"), this);
}
void prospect::m_appointment_Click()
{
    // The appointment is tied to this window and the prospect kind.
    setappointment(customerkind::prospect, *this);
}

void prospect::m_schmes_Click()
{
    // Message and letter scheduling both work on this window's current prospect.
    prospectreminders::schedulemessage(*this);
}

void prospect::m_schlet_Click()
{
    prospectreminders::scheduleletter(*this);
}

} // namespace keldo
