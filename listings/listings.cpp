/*
 * Sets up and runs the current-listings record window. listingsetup gathers everything the shared
 * RecordWindow base needs: fields, date checks, grid columns, menus, the controls tied to grid
 * mode and record mode, special buttons, and defaults for a new record. The constructor passes
 * that setup to the base, builds the form's boxes, wires the menus and only then calls load, so
 * every named control exists before data arrives. Most menu handlers forward *this to free
 * functions in the view, print, label, appointment and reminder modules. An event filter on Date
 * Listed fills in the expiry date.
 */
#include "listings/listings.h"

#include "core/recordwindow/importrecords.h"
#include "core/recordwindow/viewflow.h"
#include "core/storage/clock.h"
#include "core/storage/textrules.h"
#include "correspondence/labels.h"
#include "correspondence/letterhandoff.h"
#include "listings/listingprint.h"
#include "listings/listingrec.h"
#include "listings/listingsearch.h"
#include "listings/listingviews.h"
#include "listings/newrecordreminders.h"
#include "scheduling/appointment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldo {

View listings::defaultview()
{
    // A fresh RecordStore of the listing kind builds the view on every call. listingsetup stores
    // the result in the setup.
    return RecordStore(customerkind::listing)
        .atleastview(QStringLiteral("datelisted"), QStringLiteral("1900-01-01"),
                     {QStringLiteral("datelisted"), QStringLiteral("last"), QStringLiteral("first")});
}

RecordSetup listings::listingsetup()
{
    RecordSetup s;
    s.kind = customerkind::listing;
    s.name = QStringLiteral("listings");
    s.recordframe = QStringLiteral("f_customerinfo");
    s.recordcaption = QStringLiteral("Listing Information");
    s.designcaption = QStringLiteral("Current Listings");
    s.defaultcaption = QStringLiteral("Current Listings: Quick Search for Others");
    s.defaultview = defaultview();

    s.fields = listingrec::fields();
    s.clearorder = listingrec::clearorder();
    // Date Listed and Date Expires each carry their own failure message and differ in their
    // boolean, so flipping that value changes how the date is checked.
    s.checks =
        customerdatechecks({QStringLiteral("datelisted"), true, QStringLiteral("Invalid Date Listed")},
                           {{QStringLiteral("dateexpires"), false, QStringLiteral("Invalid Date Listing Expires")}});
    // Every box but the notes, the MLS number, the contact history and the check box.
    s.selectonfocus = s.clearorder;
    // selectonfocus starts as a full copy of clearorder, customer boxes included. removeAll then
    // drops every occurrence of these four names, leaving the memo-like boxes and the check box
    // unselected on focus.
    for (const char *name : {"notes", "mls", "contacthistory", "includeinprinting"})
        s.selectonfocus.removeAll(QString::fromLatin1(name));
    s.picklists = housepicklists(QStringLiteral("listingsource"));

    s.listcaption = QStringLiteral("Listings");
    s.columns = {
        namecolumn(),
        {QStringLiteral("Address"), 3000, [](const GridRow &r) { return r.text(QStringLiteral("listingaddress")); }},
        {QStringLiteral("City"), 2000, [](const GridRow &r) { return r.text(QStringLiteral("listingcity")); }},
        {QStringLiteral("Price"), 1300,
         [](const GridRow &r) {
             // A missing or unconvertible price reads as 0, and any price of 0 or below shows an
             // empty cell instead of "$0".
             const double price = r.value(QStringLiteral("listingprice")).toDouble();
             return price > 0 ? u'$' + numbertext(price) : QString();
         }},
        {QStringLiteral("Date Listed"), 1300, [](const GridRow &r) { return r.date(QStringLiteral("datelisted")); }},
        {QStringLiteral("Date Expires"), 1300, [](const GridRow &r) { return r.date(QStringLiteral("dateexpires")); }},
    };

    // The columns above read five of these names. listingsearch reuses this same list for its
    // results, so removing a name affects both.
    s.gridfields = names({"first", "last", "co_first", "co_last", "listingaddress", "listingcity", "listingprice",
                          "datelisted", "dateexpires"});

    // The item names here must match the names used in connectmenus, gridmode, recordmode and the
    // newitem, saveitem, deleteitem and exititem entries below. Renaming one means renaming it
    // everywhere.
    s.menus = {
        {QStringLiteral("m_file"),
         QStringLiteral("&File"),
         {{QStringLiteral("m_newlisting"), QStringLiteral("&New Listing")},
          {QStringLiteral("m_searchlisting"), QStringLiteral("&Search for Listing")},
          {QStringLiteral("m_deletelisting"), QStringLiteral("&Delete Listing")},
          {QStringLiteral("m_savelisting"), QStringLiteral("&Save Listing")},
          {QStringLiteral("miport"), QStringLiteral("Import Listings")},
          {QStringLiteral("m_exit"), QStringLiteral("E&XIT")}}},
        {QStringLiteral("m_print"),
         QStringLiteral("&Print"),
         {{QStringLiteral("m_printletter"), QStringLiteral("Print &Letter(s)")},
          {QStringLiteral("m_printlisting"), QStringLiteral("Print &Listing")},
          {QStringLiteral("m_printlistings"), QStringLiteral("Print &List")},
          {QStringLiteral("m_printlabels"), QStringLiteral("Print &Labels")}}},
        {QStringLiteral("m_quicksearch"),
         QStringLiteral("&Quick Search"),
         {{QStringLiteral("m_thismonth"), QStringLiteral("This Month")},
          {QStringLiteral("m_lastmonth"), QStringLiteral("Last Month")},
          {QStringLiteral("m_yeartodate"), QStringLiteral("Year to Date")},
          {QStringLiteral("m_alllistings"), QStringLiteral("All Listings")},
          {QStringLiteral("m_expiringlistings"), QStringLiteral("&Expiring Listings")},
          {QStringLiteral("m_birthdays"), QStringLiteral("&Birthdays")},
          {QStringLiteral("m_customerstocontact"), QStringLiteral("&Customers to Contact")}}},
        {QStringLiteral("m_followup"),
         QStringLiteral("&Follow Up"),
         {{QStringLiteral("m_appointment"), QStringLiteral("Set &Appointment")},
          {QStringLiteral("m_schmess"), QStringLiteral("Schedule Message Reminder")},
          {QStringLiteral("m_schlet"), QStringLiteral("Schedule Letter")}}},
    };
    // Both lists hold object names, including menu items, frames and the Command buttons created
    // elsewhere in the form.
    s.gridmode = names({"Command10", "Frame10", "f_customerlist", "m_newlisting", "m_searchlisting", "miport", "m_exit",
                        "m_printlistings", "m_printlabels", "m_quicksearch"});
    s.recordmode = names({"Command5", "Command6", "Command7", "Command8", "Command9", "m_deletelisting",
                          "m_savelisting", "m_printlisting", "m_followup", "m_appointment"});

    // Command10 and Command5 also have slots in the header, and Command5's caption becomes "&Close
    // Listing".
    s.exitbutton = QStringLiteral("Command10");
    s.closebutton = QStringLiteral("Command5");
    s.closecaption = QStringLiteral("&Close Listing");
    s.navbuttons = {QStringLiteral("Command6"), QStringLiteral("Command7"), QStringLiteral("Command8"),
                    QStringLiteral("Command9")};
    s.searchbutton = QStringLiteral("Command11");
    s.newitem = QStringLiteral("m_newlisting");
    s.saveitem = QStringLiteral("m_savelisting");
    s.deleteitem = QStringLiteral("m_deletelisting");
    s.exititem = QStringLiteral("m_exit");
    // Command1 is the button placed beside Date/Last Contact in buildrecordview. It is tied to
    // that box and to the contact history memo.
    s.stampbutton = QStringLiteral("Command1");
    s.stampbox = QStringLiteral("datelastcontact");
    s.historybox = QStringLiteral("contacthistory");
    s.datebuttons = {
        {QStringLiteral("Command36"), QStringLiteral("birthday")},
        {QStringLiteral("Command37"), QStringLiteral("co_birthday")},
        {QStringLiteral("Command3"), QStringLiteral("datelisted")},
        {QStringLiteral("Command4"), QStringLiteral("dateexpires")},
        {QStringLiteral("Command2"), QStringLiteral("datenextcontact")},
    };
    // A new listing gets today in both date boxes, has includeinprinting checked and carries flag
    // value 100.
    s.newtoday = names({"datelisted", "datelastcontact"});
    s.newchecked = QStringLiteral("includeinprinting");
    s.newflag = 100;
    s.savedmessage = QStringLiteral("Listing Saved");
    s.deletequestion = QStringLiteral("Delete Listing?");
    return s;
}

listings::listings(QWidget *parent) : RecordWindow(listingsetup(), parent)
{
    // With delete-on-close off, closing the window hides it, and the object and its boxes stay
    // alive.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildrecordview();
    connectmenus();
    resize(1180, 760);
    // load must come last because it fills boxes that buildrecordview and the base just created.
    load();
}

void listings::buildrecordview()
{
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    // narrow is the width of four "M" characters in the current font. The state box is narrow, zip
    // and figure boxes are twice that, price is four times, and commission is one figure wide.
    const int narrow = fontMetrics().horizontalAdvance(QStringLiteral("MMMM"));

    // Seller.
    QGroupBox *seller = group(QStringLiteral("Frame2"), QStringLiteral("Seller"));
    addcustomerrows(formlayout(seller));

    // Notes, with the hidden id of the listing on screen.
    QGroupBox *notes = notesgroup(QStringLiteral("Frame3"));

    // Property Particulars.
    QGroupBox *property = group(QStringLiteral("f_listinginfo"), QStringLiteral("Property Particulars"));
    QGridLayout *p = formlayout(property);
    addformrow(p, QStringLiteral("Address:"), {textbox(QStringLiteral("listingaddress"))});
    addformrow(p, QStringLiteral("City State Zip:"),
               {textbox(QStringLiteral("listingcity")), textbox(QStringLiteral("listingstate"), narrow),
                textbox(QStringLiteral("listingzip"), narrow * 2)});
    addformrow(p, QStringLiteral("Construction:"), {dropdown(QStringLiteral("construction"))});
    QPlainTextEdit *legal = memo(QStringLiteral("legaldescription"));
    // The legal memo is fixed at four text lines tall, whatever the layout would otherwise give
    // it.
    legal->setFixedHeight(fontMetrics().height() * 4);
    addformrow(p, QStringLiteral("Legal:"), {legal});
    addformrow(p, QStringLiteral("Subdivision:"), {textbox(QStringLiteral("subdivision"))});
    const int figure = narrow * 2;
    // Each figure row holds a single box of fixed width "figure", with nullptr after it as its
    // last entry.
    auto figurerow = [&](const QString &caption, const char *name) {
        addformrow(p, caption, {textbox(QString::fromLatin1(name), figure), nullptr});
    };
    figurerow(QStringLiteral("Year Built:"), "yearbuilt");
    figurerow(QStringLiteral("Square Feet:"), "squarefeet");
    figurerow(QStringLiteral("# Rooms:"), "rooms");
    figurerow(QStringLiteral("# Bedrooms:"), "bedrooms");
    figurerow(QStringLiteral("Bathrooms:"), "bathrooms");
    addformrow(p, QStringLiteral("Basement:"), {dropdown(QStringLiteral("basement"))});
    addformrow(p, QStringLiteral("Garage:"), {dropdown(QStringLiteral("garage"))});
    figurerow(QStringLiteral("City Tax: $"), "citytaxes");
    figurerow(QStringLiteral("County Tax: $"), "countytaxes");
    addformrow(p, QStringLiteral("Lot X-Y:"),
               {textbox(QStringLiteral("lotx"), figure), label(QStringLiteral("X")),
                textbox(QStringLiteral("loty"), figure), nullptr});
    figurerow(QStringLiteral("Acres:"), "acres");
    // A stretch row after the last one takes up spare height, so the property rows stay packed at
    // the top.
    p->setRowStretch(p->rowCount(), 1);

    // Listing Particulars.
    QGroupBox *terms = group(QStringLiteral("Frame1"), QStringLiteral("Listing Particulars"));
    QGridLayout *t = formlayout(terms);
    addformrow(
        t, QStringLiteral("Date Listed:"),
        {textbox(QStringLiteral("datelisted"), datewidth()), smalldatebutton(QStringLiteral("Command3")), nullptr});
    addformrow(
        t, QStringLiteral("Date Expires:"),
        {textbox(QStringLiteral("dateexpires"), datewidth()), smalldatebutton(QStringLiteral("Command4")), nullptr});
    addformrow(t, QStringLiteral("Listing Source:"), {dropdown(QStringLiteral("listingsource"))});
    addformrow(t, QStringLiteral("Listing Price: $"), {textbox(QStringLiteral("listingprice"), figure * 2), nullptr});
    addformrow(t, QStringLiteral("Commission: %"), {textbox(QStringLiteral("commission"), figure), nullptr});
    addformrow(t, QStringLiteral("MLS #:"), {textbox(QStringLiteral("mls"))});

    // Contact Information. The next-contact date passes through a box that is never shown.
    QGroupBox *contact = group(QStringLiteral("Frame6"), QStringLiteral("Contact Information"));
    auto *c = new QVBoxLayout(contact);
    auto *lastcontact = new QHBoxLayout;
    lastcontact->addWidget(label(QStringLiteral("Date/Last Contact:")));
    lastcontact->addWidget(textbox(QStringLiteral("datelastcontact"), datewidth()));
    lastcontact->addWidget(smalldatebutton(QStringLiteral("Command1")));
    lastcontact->addStretch(1);
    c->addLayout(lastcontact);
    // The label, box and Command2 share one container, so hiding the container hides all three.
    // The box still exists to take and show datenextcontact.
    auto *nextcontact = new QWidget(this);
    auto *nc = new QHBoxLayout(nextcontact);
    nc->setContentsMargins(0, 0, 0, 0);
    nc->addWidget(label(QStringLiteral("Next Contact Date:")));
    nc->addWidget(textbox(QStringLiteral("datenextcontact"), datewidth()));
    nc->addWidget(smalldatebutton(QStringLiteral("Command2")));
    nextcontact->hide();
    c->addWidget(nextcontact);
    c->addWidget(label(QStringLiteral("Contact Notes")));
    c->addWidget(memo(QStringLiteral("contacthistory")), 1);
    c->addWidget(checkbox(QStringLiteral("includeinprinting"), QStringLiteral("Include in Printing?")));

    // Three columns: the seller and notes; the property; the listing terms and the contacts.
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(seller);
    left->addWidget(notes, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(terms);
    right->addWidget(contact, 1);
    // The stretch factors 11, 10 and 8 split the spare width across the three columns.
    columns->addLayout(left, 11);
    columns->addWidget(property, 10);
    columns->addLayout(right, 8);

    QGroupBox *record = recordframe();
    auto *view = new QVBoxLayout(record);
    view->addLayout(columns, 1);
    view->addLayout(recordbuttonrow());

    // Tab order follows clearorder, then the date and record buttons, with id last.
    settaborder(listingrec::clearorder()
                + names({"Command36", "Command37", "Command3", "Command4", "Command1", "Command2", "Command5",
                         "Command6", "Command7", "Command8", "Command9", "id"}));

    // Leaving Date Listed fills in the expiry date.
    box(QStringLiteral("datelisted"))->installEventFilter(this);
}

void listings::connectmenus()
{
    // Each entry maps a control's object name to a member handler.
    const std::pair<const char *, void (listings::*)()> commands[] = {
        {"m_searchlisting", &listings::m_searchlisting_Click},
        {"miport", &listings::miport_Click},
        {"m_thismonth", &listings::m_thismonth_Click},
        {"m_lastmonth", &listings::m_lastmonth_Click},
        {"m_yeartodate", &listings::m_yeartodate_Click},
        {"m_alllistings", &listings::m_alllistings_Click},
        {"m_expiringlistings", &listings::m_expiringlistings_Click},
        {"m_birthdays", &listings::m_birthdays_Click},
        {"m_customerstocontact", &listings::m_customerstocontact_Click},
        {"m_printletter", &listings::m_printletter_Click},
        {"m_printlisting", &listings::m_printlisting_Click},
        {"m_printlistings", &listings::m_printlistings_Click},
        {"m_printlabels", &listings::m_printlabels_Click},
        {"m_appointment", &listings::m_appointment_Click},
        {"m_schmess", &listings::m_schmess_Click},
        {"m_schlet", &listings::m_schlet_Click},
        {"city", &listings::citylookup},
    };
    for (const auto &[name, slot] : commands)
        wire(QString::fromLatin1(name), [this, slot = slot] { (this->*slot)(); });
}

bool listings::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus leaving Date Listed triggers this. If parsedate succeeds, Date Expires is
    // overwritten with that date plus 180 days, replacing anything typed there. If parsing fails,
    // Date Expires is left as it is. Every event, handled or not, still goes on to the base
    // filter.
    if (event->type() == QEvent::FocusOut && watched == box(QStringLiteral("datelisted"))) {
        if (const auto listed = parsedate(text(QStringLiteral("datelisted"))))
            settext(QStringLiteral("dateexpires"), datetext(listed->addDays(180)));
    }
    return RecordWindow::eventFilter(watched, event);
}

void listings::m_searchlisting_Click()
{
    // This window is unloaded before the search window appears.
    unload();
    showlistingsearch();
}

void listings::miport_Click()
{
    importrecords(*this);
}

void listings::newrecordclosed()
{
    // Runs when Close Listing is used on a listing that New created, and schedules that listing's
    // reminders.
    schedulenewlistingreminders(*this);
}

// ---------------------------------------------------------------------------------------------------
// Views, searches, printouts and hand-offs, each built by its own module.

void listings::showlistingsearch()
{
    // show, raise and activateWindow bring the search window to the front even if it was already
    // open.
    listingsearch &search = form<listingsearch>();
    search.show();
    search.raise();
    search.activateWindow();
}

namespace {
void showdateview(listings &window, DatePeriod period)
{
    // The caption comes from the dateviewitems entry whose period matches. If no entry matches,
    // the view stays unchanged. If several match, setview runs for each, and the last one wins.
    for (const auto &item : listingviews::dateviewitems()) {
        if (item.period == period)
            window.setview(listingviews::dateview(period, clock::today()), QString::fromLatin1(item.caption));
    }
}
} // namespace

void listings::m_thismonth_Click()
{
    showdateview(*this, DatePeriod::ThisMonth);
}
void listings::m_lastmonth_Click()
{
    showdateview(*this, DatePeriod::LastMonth);
}
void listings::m_yeartodate_Click()
{
    showdateview(*this, DatePeriod::YearToDate);
}
void listings::m_alllistings_Click()
{
    showdateview(*this, DatePeriod::All);
}
void listings::m_expiringlistings_Click()
{
    // Each of these three views is a flag pass over the record views for today's date, built by
    // listingviews.
    showflagpass(recordviews(*this), listingviews::expiring(), clock::today());
}
void listings::m_birthdays_Click()
{
    showflagpass(recordviews(*this), listingviews::birthdays(), clock::today());
}
void listings::m_customerstocontact_Click()
{
    showflagpass(recordviews(*this), listingviews::customerstocontact(), clock::today());
}

void listings::quicksearch()
{
    // The name and city text comes from the sname and scity boxes of the Quick Search frame.
    setview(listingviews::quicksearch(boxtext(control(QStringLiteral("sname"))),
                                      boxtext(control(QStringLiteral("scity")))));
}

void listings::m_printletter_Click()
{
    // The message passed here is the one used when there is nothing to print.
    printletters(*this, QStringLiteral("No Active Listings"));
}
void listings::m_printlisting_Click()
{
    // The sheet is read from the boxes as they stand, saved or not.
    printsheet(listingprint::recordsheet(this));
}
void listings::m_printlistings_Click()
{
    printlist();
}
void listings::m_printlabels_Click()
{
    handofflabels(customerkind::listing, QStringLiteral("No Active Listings"), this);
}
void listings::m_appointment_Click()
{
    setappointment(customerkind::listing, *this);
}
void listings::m_schmess_Click()
{
    schedulelistingreminder(*this);
}
void listings::m_schlet_Click()
{
    schedulelistingletter(*this);
}

} // namespace keldo
