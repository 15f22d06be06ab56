/*
 * Describes the address book to the shared record window and adds what belongs to it alone.
 * addresssetup fills a RecordSetup with the stored fields, the list's six columns and the cells
 * they read, the menus, and which named controls go with the list and which with one entry. The
 * constructor passes that setup to RecordWindow, builds the Information and Notes frames, wires
 * the menu items and the city box to slots by name, and loads last. The slots change the grid's
 * view, open the search window or print.
 */
#include "addressbook/addressbook.h"

#include "addressbook/addressprint.h"
#include "addressbook/addresssearch.h"
#include "addressbook/addressviews.h"
#include "core/storage/sharedstate.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace keldo {

namespace {

// The boxes of an entry in the order clearform empties them; every one but notes selects its text
// on focus.
QStringList entryboxes()
{
    // The fourteen names are used as the fields, the clear order, the select-on-focus list and the
    // start of the tab order, so a box added here reaches all four.
    return names({"first", "middle", "last", "businessname", "address", "city", "state", "zip", "homephone",
                  "workphone", "cellphone", "fax", "email", "notes"});
}

// Each entry box becomes a long-text field shown as text, with the last flag set for notes alone;
// id is appended after them as the one key field.
std::vector<FieldBinding> entryfields()
{
    std::vector<FieldBinding> fields;
    // No text is cut to a length: the table takes whatever is typed.
    for (const QString &name : entryboxes())
        fields.push_back({name, TakeRule::LongText, 0, ShowRule::Text, name == QLatin1String("notes")});
    fields.push_back({QStringLiteral("id"), TakeRule::Key, 0, ShowRule::Key, false});
    return fields;
}

GridColumn column(const char *header, int width, std::function<QString(const GridRow &)> cell)
{
    return {QString::fromLatin1(header), width, std::move(cell)};
}

// The field name becomes a QString once, at setup, and is captured; each cell then reads that
// field of its row.
GridColumn fieldcolumn(const char *header, int width, const char *field)
{
    return column(header, width, [name = QString::fromLatin1(field)](const GridRow &r) { return r.text(name); });
}

} // namespace

// Built anew at each call: the constructor takes it, and the search window reads its gridfields so
// a search fills the grid with the same cells.
RecordSetup addressbook::addresssetup()
{
    RecordSetup s;
    s.kind = customerkind::address;
    s.name = QStringLiteral("addressbook");
    s.designcaption = QStringLiteral("Address Book");
    s.defaultview = addressviews::defaultview();

    s.fields = entryfields();
    s.clearorder = entryboxes();
    s.selectonfocus = entryboxes();
    s.selectonfocus.removeAll(QStringLiteral("notes"));

    s.listcaption = QStringLiteral("Address List");
    s.columns = {
        // Wider than the classic 1900 and 1100 twips, as our font is: a usual entry shows whole, and
        // the six columns still fit the window. First and last name only: the book has no
        // co-person, and the middle name is in no column.
        column(
            "Name", 2500,
            [](const GridRow &r) { return r.text(QStringLiteral("first")) + u' ' + r.text(QStringLiteral("last")); }),
        fieldcolumn("Business Name", 2500, "businessname"),
        fieldcolumn("Address", 2500, "address"),
        column("City State Zip", 2500,
               [](const GridRow &r) {
                   // The parts are joined with single spaces whether empty or not: city "Rome", no
                   // state and zip "13440" show as "Rome  13440".
                   return r.text(QStringLiteral("city")) + u' ' + r.text(QStringLiteral("state")) + u' '
                          + r.text(QStringLiteral("zip"));
               }),
        fieldcolumn("Home Phone", 1600, "homephone"),
        fieldcolumn("Work Phone", 1600, "workphone"),
    };
    // What the cells read: the grid's fill leaves the other columns (the notes) in the file.
    s.gridfields =
        names({"first", "last", "businessname", "address", "city", "state", "zip", "homephone", "workphone"});

    s.menus = {
        {QStringLiteral("m_file"),
         QStringLiteral("&File"),
         {{QStringLiteral("m_new"), QStringLiteral("New Address")},
          {QStringLiteral("m_search"), QStringLiteral("Search for Addresses")},
          {QStringLiteral("m_delete"), QStringLiteral("Delete Address")},
          {QStringLiteral("m_save"), QStringLiteral("Save Address")},
          {QStringLiteral("mimport"), QStringLiteral("Import Addresses")},
          {QStringLiteral("m_exit"), QStringLiteral("Exit")}}},
        {QStringLiteral("m_print"),
         QStringLiteral("&Print"),
         {{QStringLiteral("m_printaddress"), QStringLiteral("Print Address")},
          {QStringLiteral("m_printlist"), QStringLiteral("Print List")}}},
        {QStringLiteral("m_quicksearch"),
         QStringLiteral("&Quick Search"),
         {{QStringLiteral("m_alladdresses"), QStringLiteral("All Addresses")}}},
    };
    // Command1, the exit button, goes with the list; Command18, the close button, and the
    // navigation buttons Command3 to Command6 go with the entry; Command2, the search button, is
    // in neither list.
    s.gridmode = names({"f_customerlist", "Frame10", "Command1", "m_new", "m_search", "mimport", "m_exit",
                        "m_printlist", "m_quicksearch"});
    s.recordmode =
        names({"Command18", "Command3", "Command4", "Command5", "Command6", "m_delete", "m_save", "m_printaddress"});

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
    s.deletequestion = QStringLiteral("Delete Address?");
    return s;
}

addressbook::addressbook(QWidget *parent) : RecordWindow(addresssetup(), parent)
{
    // The record view is built before the wiring, so the city box named in the table below exists
    // by then; load comes last, once every slot is in place.
    buildrecordview();
    const std::pair<const char *, void (addressbook::*)()> commands[] = {
        {"m_alladdresses", &addressbook::m_alladdresses_Click},
        {"m_search", &addressbook::m_search_Click},
        {"m_printaddress", &addressbook::m_printaddress_Click},
        {"m_printlist", &addressbook::m_printlist_Click},
        {"city", &addressbook::citylookup},
    };
    // The init-capture copies the member pointer, because a structured binding cannot be captured
    // directly before C++20.
    for (const auto &[name, slot] : commands)
        wire(QString::fromLatin1(name), [this, slot = slot] { (this->*slot)(); });
    // Import Addresses: there is no import, and the item does nothing.
    resize(980, 560);
    load();
}

void addressbook::buildrecordview()
{
    // Four M's in the window's font: the middle name and the zip get twice this width, the state
    // once.
    const int narrow = fontMetrics().horizontalAdvance(QStringLiteral("MMMM"));
    QGroupBox *information = group(QStringLiteral("Frame2"), QStringLiteral("Information"));
    QGridLayout *form = formlayout(information);
    auto row = [&](const char *caption, std::initializer_list<QWidget *> widgets) {
        addformrow(form, QString::fromLatin1(caption), widgets);
    };
    auto box = [this](const char *name, int width = 0) { return textbox(QString::fromLatin1(name), width); };
    row("Name:", {box("first"), box("middle", narrow * 2), box("last")});
    row("Business Name:", {box("businessname")});
    row("Address:", {box("address")});
    row("City State Zip:", {box("city"), box("state", narrow), box("zip", narrow * 2)});
    row("Home Phone:", {box("homephone")});
    row("Work Phone:", {box("workphone")});
    row("Cell Phone:", {box("cellphone")});
    row("Fax:", {box("fax")});
    row("Email:", {box("email")});
    // rowCount() is one past the last filled row, so the stretch goes to an empty row below Email
    // and keeps the rows packed at the top.
    form->setRowStretch(form->rowCount(), 1);

    QGroupBox *notesframe = notesgroup(QStringLiteral("Frame1"));

    auto *frames = new QHBoxLayout;
    // The Information frame takes three fifths of the spare width, the notes two fifths.
    frames->addWidget(information, 3);
    frames->addWidget(notesframe, 2);

    QGroupBox *record = recordframe();
    record->setFlat(true);
    auto *view = new QVBoxLayout(record);
    view->setContentsMargins(0, 0, 0, 0);
    view->addLayout(frames, 1);
    view->addLayout(recordbuttonrow());

    // Tab runs through the fourteen boxes in entryboxes order, notes last, then the close and
    // navigation buttons, and ends on id.
    QStringList order = entryboxes();
    order << names({"Command18", "Command3", "Command4", "Command5", "Command6", "id"});
    settaborder(order);
}

void addressbook::aftercreategrid()
{
    setWindowTitle(QStringLiteral("Address Book"));
}

void addressbook::m_alladdresses_Click()
{
    setview(addressviews::alladdresses());
}

void addressbook::quicksearch()
{
    // sname and scity are the Quick Search frame's boxes; the new view matches the last name and
    // the city.
    setview(addressviews::quicksearch(boxtext(control(QStringLiteral("sname"))),
                                      boxtext(control(QStringLiteral("scity")))));
}

void addressbook::m_search_Click()
{
    unload();
    // Leaving the search window brings the book back through showaddressbook.
    showaddresssearch();
}

void addressbook::m_printaddress_Click()
{
    addressprint::printaddress(this);
}

void addressbook::m_printlist_Click()
{
    printlist(addressprint::listlayout());
}

addressbook &showaddressbook()
{
    // The search window also comes back to the book through this function.
    addressbook &window = form<addressbook>();
    window.show();
    window.raise();
    window.activateWindow();
    return window;
}

} // namespace keldo
