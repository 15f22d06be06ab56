#pragma once

#include "core/recordwindow/fieldrules.h"
#include "core/recordwindow/flexgrid.h"
#include "core/recordwindow/listprintout.h"
#include "core/storage/database.h"
#include "core/storage/preferences.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"

#include <QHash>
#include <QKeyCombination>
#include <QMainWindow>
#include <QSqlRecord>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace keldo {

// One record as a grid row reads it, from the rows a fill stored. Field positions are looked up once
// per field, not per row.
class GridRow {
public:
    explicit GridRow(const StoredRows &rows) : rows_(&rows) {}
    void setrow(int row) { row_ = row; }
    QVariant value(const QString &field) const;
    // Stored text with blanks removed; empty when the field has no value.
    QString text(const QString &field) const;
    // A stored date as short date text; empty without a value.
    QString date(const QString &field) const;

private:
    int position(const QString &field) const;

    const StoredRows *rows_;
    int row_ = 0;
    mutable std::vector<std::pair<QString, int>> positions_;
};

// Names written as Latin-1 literals, as a list (box names, tab orders, mode lists).
QStringList names(std::initializer_list<const char *> names);

// The Name cell of the customer grids: "Ann & Bob Smith", "Ann Smith & Bob Jones", "Ann Smith".
QString gridname(const QString &first, const QString &last, const QString &cofirst, const QString &colast);

struct GridColumn {
    QString header;
    int width = 0; // twips
    // Runs when the cell is shown, so it must depend on the row alone.
    std::function<QString(const GridRow &)> cell;
    // When set, the column widens past its width to its widest cell of the view, up to the width
    // this text needs, so a large amount or a long date shows whole.
    QString widensupto = QString();
};

// The customer grids' Name column, 3000 twips wide, over first, last, co_first and co_last.
GridColumn namecolumn();

// A date box checked before a save, with its message.
struct DateCheck {
    QString box;
    bool required = false;
    QString message;
};

struct MenuItem {
    QString name;
    QString caption;
};

struct MenuSetup {
    QString name;
    QString caption;
    std::vector<MenuItem> items;
};

// A drop-down box filled from a pick-list file of the data folder, or with fixed items.
struct PickList {
    QString box;
    QString file;
    QStringList items; // when there is no file
};

// A date button and the box it fills.
struct DateButton {
    QString button;
    QString box;
};

// What the listing, prospect and sold windows share of their setup.
// A house's drop-down lists: construction, basement, garage, and the window's source box, which
// offers the listing sources.
std::vector<PickList> housepicklists(const QString &sourcebox);
// The date checks: the record's own date (required), the two birthdays, the window's other dates,
// then the last (required) and the next contact dates.
std::vector<DateCheck> customerdatechecks(const DateCheck &recorddate, std::initializer_list<DateCheck> others = {});

// Everything that makes a record window one of the listing, prospect, sold or address windows.
struct RecordSetup {
    int kind = customerkind::listing; // the table, shared list and view, counter and messages: recordkind(kind)
    QString name;                     // the window's objectName

    QString designcaption;
    QString defaultcaption; // set by the first load; empty keeps the design caption
    View defaultview;

    // The frame that holds the record boxes, under the grid frame.
    QString recordframe = QStringLiteral("recordview");
    QString recordcaption;

    // Fields in the order they are written; clearform's order of boxes (check boxes are unchecked).
    std::vector<FieldBinding> fields;
    // Boxes whose name is not their field's: field to box ("feature0" to the array box "feature_0").
    QHash<QString, QString> fieldboxes;
    QStringList clearorder;
    std::vector<DateCheck> checks;
    QStringList selectonfocus;
    std::vector<PickList> picklists;

    // The grid frame's caption, and the grid after the hidden id column.
    QString listcaption;
    std::vector<GridColumn> columns;
    // The fields the cells and the row hook read; empty reads every field of the view.
    QStringList gridfields;

    std::vector<MenuSetup> menus;
    // Names of the widgets and menu items on in grid mode and on in record mode.
    QStringList gridmode;
    QStringList recordmode;

    // Controls by name; the component wires them to its commands. Menu items left empty are not wired.
    QString exitbutton;
    QString exitcaption = QStringLiteral("EXIT");
    QString closebutton;
    QString closecaption;
    std::array<QString, 4> navbuttons; // first, previous, next, last
    QString searchbutton;              // the Quick Search frame's button
    // The key that runs the quick search from its name and city boxes (Ctrl+L in some windows).
    QKeyCombination quicksearchkey{Qt::Key_Return};
    QString newitem, saveitem, deleteitem, exititem;
    std::vector<DateButton> datebuttons;
    QString stampbutton; // the contact stamp; empty when the window has none
    QString stampbox;    // the date box it fills, and the history it appends to
    QString historybox;
    // Whether unloading by the close box brings the main window forward (EXIT always does).
    bool closeboxforward = true;

    // New: the boxes that start at today, the check box that starts checked, the Flag of a new record
    // (negative: none), and whether the boxes are validated (without effect) before the first write.
    QStringList newtoday;
    QString newchecked;
    int newflag = -1;
    bool validateonnew = false;

    QString savedmessage;   // after a save from the Save menu; empty for none
    QString deletequestion; // "Delete Listing?"
};

// The shared design of the record windows: a grid of the current view (grid mode) and one record in
// boxes (record mode) in the same place, over a list and view kept in shared state so that other
// windows can re-point them. A window configures it with a RecordSetup, builds its record boxes with
// the helpers below, lays them into recordframe(), and calls load() at the end of its constructor.
class RecordWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit RecordWindow(RecordSetup setup, QWidget *parent = nullptr);
    ~RecordWindow() override;

    const RecordSetup &setup() const { return setup_; }

    // The record view.
    void clearform();
    // The boxes as field values, converted by the fields' rules (the id from the hidden id box).
    QVariantMap formtorec() const;
    // Shows the current record of the list. A record that cannot be read, or is no longer there, is
    // said, and the boxes keep what they show (false).
    bool rectoform();
    void rectoform(const QSqlRecord &record);
    bool validate();
    void validate(bool &ok) { ok = validate(); }

    // The two modes.
    void showgridbuttons();
    void showformbuttons();
    bool gridmode() const;

    // The grid. creategrid reads the list again and appends one row per record; cleargrid leaves the
    // header and one blank row; gobacktogrid re-runs the view into the list and rebuilds the grid.
    // A read for the grid that fails says so once and is never taken for no records: one that reads no
    // row keeps the list (and gobacktogrid the grid) as it was; one that stops part way shows the rows
    // read and says the list is incomplete.
    void creategrid(const QString &mode = QStringLiteral("normal"));
    // creategrid from rows already read: the list was just set with them and what was read of the view
    // (ShownList::setread), reading setup().gridfields, so the view is not run again.
    void creategrid(StoredRows &&rows);
    void cleargrid();
    void gobacktogrid();
    // Replaces the current view and rebuilds the grid from it, under the caption when one is given.
    // False when the view could not be read: the window keeps its view, list, grid and caption.
    bool setview(const View &view, const QString &caption = QString());
    // The same, but a view without records says nonetext and goes back to the previous view.
    bool showview(const View &view, const QString &nonetext);
    // The first load's view and caption again, and the grid rebuilt from it.
    bool showdefaultview();
    // Fills the drop-down boxes from their pick lists; a list file that cannot be read is reported.
    void createlists();

    // Opens the selected grid row in record mode (the grid's click, for callers outside).
    void gridclick();
    void clickgrid() { gridclick(); }

    // Writes the boxes into the record whose id the window shows, after validating them. False when
    // the check failed (its message was shown), the record is gone or could not be written (reported).
    bool saverecord();

    // The id the window shows, 0 when none.
    qlonglong shownid() const;
    // True when the record on screen is the one New created and it has not been closed yet.
    bool isnewrecordshown() const;
    // What the window shows for a printout of one record: a stored record (record mode, shownid()), its
    // list (grid mode), or New's record, whose boxes are stored only by its Close.
    enum class Shows { record, list, newrecord };
    Shows shows() const;
    // The record window of the kind when it is loaded, or null.
    static RecordWindow *loaded(int kind);
    // Whether the boxes differ from the record as it was put on screen or last saved.
    bool edited() const;

    // Commands.
    void newrecord();
    void saverecordmenu();
    void deleterecord();
    void closerecord();
    enum class Move { First, Previous, Next, Last };
    void navigate(Move move);
    void datebutton(const QString &box);
    void contactstamp();
    void exitbutton(); // unload, main window forward
    void exitmenu();   // hide, main window forward
    void unload(bool forward = true);

    // Controls by name.
    FlexGrid &grid() const { return *grid1_; }
    QWidget *box(const QString &name) const { return boxes_.value(name); }
    QString text(const QString &name) const { return boxtext(box(name)); }
    void settext(const QString &name, const QString &text) { setboxtext(box(name), text); }
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QPushButton *button(const QString &name) const;
    QWidget *control(const QString &name) const;

    QGroupBox *listframe() const { return f_customerlist_; }
    QGroupBox *recordframe() const { return recordframe_; }
    QGroupBox *quicksearchframe() const { return Frame10_; }

    // The records of the window's kind, and its shared list, view and database.
    RecordStore store() const { return RecordStore(setup_.kind); }
    const RecordKind &kind() const { return recordkind(setup_.kind); }
    ShownList &list() const { return store().list(); }
    View &view() const { return store().view(); }
    // How the view the grid shows was read. A view that could not be read stays so, for every printout,
    // until a view is read; a load starts it afresh.
    const ViewRead &viewread() const { return store().viewread(); }
    Database &database() const { return store().database(); }

    // The zip-code look-up of the address boxes city, state and zip; on to homephone.
    void citylookup();

    // Print List: the grid as a list printout after "Print List?", when its view was read whole;
    // otherwise one box says why, and nothing is asked or printed. False when nothing was printed.
    bool printlist(const ListLayout &layout = {});

    // While one lives, record windows that load leave their list and grid alone: the caller installs
    // its view at once and fills the grid from it, so the view the load would show is never read. Until
    // then the window's view is pending; the first load of the run takes its caption with that view.
    class DeferredGrid {
    public:
        DeferredGrid();
        ~DeferredGrid();
        DeferredGrid(const DeferredGrid &) = delete;
        DeferredGrid &operator=(const DeferredGrid &) = delete;
    };

    // Opening a record by id from outside (message windows, the planner): the grid emptied, the view
    // made the record alone, and the window shown on it in record mode; the kind's "does not exist"
    // message when the table was read and holds no such record (false). The record on screen is left
    // first as Close leaves it (leaveshownrecord); when it cannot be, nothing is opened (false). A read
    // that fails is said and changes nothing more; a window loaded for the call alone (DeferredGrid)
    // is unloaded again, its view not read, so that no printout takes an earlier opening's list for it.
    bool showrecordbyid(qint64 id, QWidget *parent = nullptr);

    // showrecordbyid on the window of that class, loaded when need be without reading the view its
    // load would show: the record's view takes its place.
    template <class W> static bool openrecordbyid(qint64 id, QWidget *parent)
    {
        const DeferredGrid deferred;
        return form<W>().showrecordbyid(id, parent);
    }

protected:
    // Window load: grid mode, pick lists, the default view on the first load of the run, the grid.
    void load();

    // Hooks for the windows that differ from the design.
    virtual void aftercleargrid() {}
    virtual void aftercreategrid() {}
    virtual void afterrectoform() {}
    // Runs once, in Close, after the record New created was saved.
    virtual void newrecordclosed() {}
    // After clearform emptied the boxes; after New put its defaults into the cleared boxes, before the
    // record is first written.
    virtual void afterclearform() {}
    virtual void afternewdefaults() {}
    // For each record as the grid fills, after beforegridrows (running totals); then whether those were
    // every record of the view (false when the read stopped part way or read nothing).
    virtual void beforegridrows() {}
    virtual void gridrow(const GridRow &) {}
    virtual void aftergridrows(bool /*everyrecord*/) {}
    // After a read for a grid that shows no rows of the view failed (at load, or after cleargrid):
    // what the window shows beside the grid must not pass for the view's.
    virtual void gridunread() {}
    // The Quick Search frame's button and Enter in its boxes.
    virtual void quicksearch() {}

    // One way to wire a named control to a command: a menu item's trigger, a button's click, Enter in
    // a box. Nothing happens for a name the window does not have.
    void wire(const QString &name, std::function<void()> command);

    // Box builders: each box is named, registered for the field rules and set to select its text on
    // focus when the setup says so.
    QLineEdit *textbox(const QString &name, int width = 0);
    // The width of a date box: the longest date the reader takes ("September 30, 2025") or a date
    // with its time of day ("12/31/2025 10:30 PM") shows whole in it while it is typed.
    int datewidth() const;
    QComboBox *dropdown(const QString &name, int width = 0);
    QPlainTextEdit *memo(const QString &name);
    QCheckBox *checkbox(const QString &name, const QString &caption);
    // A field the window shows (and formtorec reads) but the user does not type.
    QLabel *fieldlabel(const QString &name);
    QPushButton *makebutton(const QString &name, const QString &caption);
    QPushButton *smalldatebutton(const QString &name);
    QGroupBox *group(const QString &name, const QString &caption);
    // A group's rows of captioned boxes: the caption in the first column, the boxes side by side in
    // the second (a null entry is a stretch).
    static QGridLayout *formlayout(QGroupBox *group);
    void addformrow(QGridLayout *form, const QString &caption, std::initializer_list<QWidget *> widgets);
    // The person rows of the customer windows: names, address, phones, employer, the two birthdays with
    // their date buttons Command36 and Command37, email.
    void addcustomerrows(QGridLayout *form);
    // A Notes frame: the notes box over the hidden id box.
    QGroupBox *notesgroup(const QString &name);
    // The Close and navigation buttons in one row.
    QHBoxLayout *recordbuttonrow();
    // The row below the grid: the Quick Search frame, room for more, the EXIT button.
    QHBoxLayout *bottomrow() const { return bottomrow_; }
    // Puts the boxes in this tab order.
    void settaborder(const QStringList &names);
    // The boxes, each followed by its date button (or the contact stamp that fills it).
    QStringList withdatebuttons(const QStringList &boxes) const;

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildmenus();
    // The first load of the run: the default caption, and the flag cleared.
    void takefirstload();
    void buildframes();
    void registerbox(QWidget *box, const QString &name);
    // Header, widths and alignments, then the rows and the removal of the blank row.
    void fillgrid(StoredRows &&rows);
    void widencolumns(const GridRowSource &rows);
    // The view read into the list and the grid (emptied first when clearfirst); false, with nothing
    // changed and the failure said, when not a row could be read (*reason: why).
    bool readview(const View &view, bool clearfirst, QString *reason = nullptr);
    // The window's own view read again the same way; when it cannot be read, the window's view is
    // not read, whatever the grid still shows.
    bool rereadview(bool clearfirst);
    // True, and said, when a read gave no row because it failed.
    bool noneread(const StoredRows &rows, const QString &reason);
    // The rows of the list's read into the grid.
    void showrows(StoredRows &&rows);
    // The same for a read that may have stopped part way, which is then said.
    void showread(StoredRows &&rows);
    // Says that the window's records could not be read, and why.
    void sayunread(const QString &reason);
    // Opens the selected grid row's record in record mode; false when nothing opened.
    bool openselectedrow();
    void wirecommands();
    // The id as the id box shows it.
    QString idtext(qint64 id) const;
    QWidget *fieldbox(const FieldBinding &binding) const;
    // Whether a date box's text reads as a date by its field's rule.
    bool readsasdate(const QString &box, const QString &text) const;
    void showmainwindow();
    void setmode(bool grid);
    // A contact stamp written elsewhere for the record shown: into the boxes, keeping other edits.
    void takecontactstamp(int kind, qint64 id, const QDate &date, const QString &entry);
    void forgetnewrecord();
    // The texts of the record's boxes, in the order of its fields.
    QStringList fieldtexts() const;
    // The boxes now stand for the stored record: edits are told from this.
    void keepshown() { shown_ = fieldtexts(); }
    // What a save came to; every outcome but written was reported.
    enum class Saved { written, invalid, gone, failed };
    Saved save();
    // Whether Close and the navigation leave the record after its save: only a record written, or
    // gone from the table, which can never be saved; a failed check or write keeps it with its edits.
    static bool leaves(Saved saved) { return saved == Saved::written || saved == Saved::gone; }
    // Close's part with the record on screen: saved, and a new record's reminders once it is written.
    // False when the window stays on it (the failed check or write was reported).
    bool closeshownrecord();
    // Before another record takes the screen: an edited or new record is closed as Close closes it;
    // one without edits, or none in grid mode, is left without a word. False keeps the window on it.
    bool leaveshownrecord();
    QString pickdate();
    // A pick list's items; a file that is there but cannot be read is reported unless it is in
    // reported already, and is then added to it.
    QStringList picklistitems(const QString &path, QStringList &reported);

    RecordSetup setup_;
    FlexGrid *grid1_ = nullptr;
    QGroupBox *f_customerlist_ = nullptr;
    QGroupBox *recordframe_ = nullptr;
    QGroupBox *Frame10_ = nullptr;
    QHBoxLayout *bottomrow_ = nullptr;
    QHash<QString, QWidget *> boxes_;
    QHash<QString, QWidget *> controls_;
    QVariant newrecordid_;
    QStringList shown_;
    bool unloaded_ = false;
};

} // namespace keldo
