#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <span>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Pieces the record windows' search windows share.
namespace keldo {

class RecordWindow;
struct View;

// The "Personal Information" frame: Last Name, First Name, Business Name, City, State, Phone and
// Employer, one box a row, each box named after its criterion.
QGroupBox *personalinformationframe(QWidget *window, const QString &framename);
// Its boxes, in its order.
QStringList personalinformationboxes();

// The "D" button beside a date box: the picker's date, or an emptied box when it was left without one.
QPushButton *datepickerbutton(QLineEdit *box, const QString &buttonname, QWidget *parent);

// A date button of a search window and the box it fills.
struct SearchDateButton {
    const char *button;
    const char *box;
};

// What a search shows its result in.
struct SearchTarget {
    int kind = 0;             // the records searched (customerkind)
    QStringList gridfields;   // what the record window's grid reads (its setup's gridfields)
    QString nonetext;         // "No Listings Found"
    bool emptyisview = false; // a search that finds nothing becomes the view all the same
    // The record window to show the result in, loaded unseen when need be; null for none.
    std::function<RecordWindow *(int found)> window;
};

// Search, reading the view once: its records are read with the grid's fields, their number is
// reported, and then (always, or only when records were found) the search becomes the kind's view
// and list, and the record window's grid is filled from the rows already read. A record window loaded
// here never reads the view it would have shown before the search. False when the view could not be
// read (said; nothing changes) or nothing was found. A read that stops part way is taken with the
// records read, and its box, in place of the count, says the list is incomplete.
bool showsearchresult(const View &view, const SearchTarget &target, QWidget *parent);

// A search window of a record window: named, not modal, and unloaded when it closes, so that the next
// use creates a fresh one.
class SearchWindow : public QWidget {
    Q_OBJECT
public:
    SearchWindow(const QString &name, const QString &caption, QWidget *parent = nullptr);

    QPushButton *button(const QString &name) const;

protected:
    struct CommandButton {
        const char *name;
        const char *caption;
        std::function<void()> command;
    };

    // A box named after its criterion.
    QLineEdit *addbox(const QString &name);
    QLabel *caption(const char *text, QWidget *parent);
    // A range's row from column on: its caption, the first box and its date button (when the table
    // has one for it), "to", the second box and its date button.
    void addrange(QGridLayout *grid, int row, int column, const char *caption, const QString &first,
                  const QString &second, std::span<const SearchDateButton> datebuttons);
    // The row of command buttons (Search, Clear Form, EXIT), each wired to its command, left-aligned.
    QHBoxLayout *commandrow(std::initializer_list<CommandButton> buttons, int minimumwidth = 0);

    // Search: the view is run on the kind's records and what it finds is reported. Records found become
    // the record window's view and list and fill its grid (the window is loaded first, unseen when it
    // was not open, so that a first load cannot put its default view in the search's place). A search
    // that finds nothing leaves the record window's view, list and grid alone.
    bool runsearch(int kind, const View &view, const QStringList &gridfields, const QString &nonetext,
                   const std::function<RecordWindow &()> &window);
    // EXIT: closes the search window, then shows the record window.
    void leaveto(QWidget &window);

    void closeEvent(QCloseEvent *event) override;
};

} // namespace keldo
