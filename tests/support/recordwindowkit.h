#pragma once

#include "core/recordwindow/recordwindow.h"
#include "programfolder.h"

#include <QApplication>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace keldo::test {

// The grid row that shows this id, or -1.
int gridrowof(const RecordWindow &w, qint64 id);
// The id column of every grid row, in order (the blank row of an empty grid as "").
QStringList gridids(const RecordWindow &w);
// The same as numbers (the blank row as 0), and only the rows that show a record.
QList<int> gridnumbers(const RecordWindow &w);
QList<int> recordnumbers(const RecordWindow &w);

// Counts, while it lives, the statements run on a database's connection that read its table.
class TableReads {
public:
    explicit TableReads(const Database &db);
    ~TableReads();
    TableReads(const TableReads &) = delete;
    TableReads &operator=(const TableReads &) = delete;
    int count() const { return count_; }
    const QStringList &statements() const { return statements_; }

private:
    static int traced(unsigned type, void *self, void *statement, void *sql);
    void *connection_ = nullptr;
    QString table_;
    int count_ = 0;
    QStringList statements_;
};

// Opens the record by a click on its grid row, as the user does; fails the test when the grid does not
// show it or the window shows another record.
void openrow(RecordWindow &w, qint64 id);

// Shows a search's result in the window, as the search windows do; false as showsearchresult is.
bool showsearchresultin(RecordWindow &w, const View &view);

void click(RecordWindow &w, const QString &button);
void trigger(RecordWindow &w, const QString &item);
// A menu item, the window's close box ("close") or a button, by name.
void use(RecordWindow &w, const QString &name);

// Types "box=text" pairs into the boxes.
void setboxes(RecordWindow &w, const QStringList &pairs);
// A customer and co-customer as the reminder tests type them: Ann and Bob Lee, 12 Elm St, Springfield,
// IL 62701, home phone 555-0101.
QStringList annandboblee();

// The window shown (and, for focus and key tests, active) on the record with this id.
template <class W> W &shownon(qint64 id, bool active = false)
{
    W &w = form<W>();
    w.show();
    if (active)
        QApplication::setActiveWindow(&w);
    openrow(w, id);
    return w;
}

// A stored value against its expectation: an invalid expectation is no value; doubles and ints as
// numbers, anything else as text.
void comparestored(const QVariant &value, const QVariant &expected);

// What a box shows after the stored record is shown again over other text.
void compareshownagain(RecordWindow &w, const QString &box, const QString &shown);

// The names each mode turns on, the others off, and the items on in both. The window is checked in grid
// mode, on the record, and after its close button; more checks each mode's own extras.
struct ModeNames {
    QStringList gridon, recordon, gridmenus, recordmenus, never;
    QString closebutton;
};
void checkmodes(RecordWindow &w, const ModeNames &names, qint64 id, const std::function<void(bool grid)> &more);

// The date check of the record shown, with the "box=text" pairs typed over it: passes without a word,
// or says only its error message.
void checkvalidation(ProgramFolder &folder, RecordWindow &w, const QStringList &boxes, const QString &message);

// The Save menu item on the record shown, with a box edited: the saved message alone, the edit stored,
// the window still on the record.
void checksaved(ProgramFolder &folder, RecordWindow &w, const QString &saveitem, const QString &box,
                const QString &typed, const QString &message);

// A command (button or menu item) run on the record shown with a box edited and a date box that fails
// its check: the error is the only message, the window stays on the record with the edit, and neither
// box is written.
struct FailedCheck {
    QString command;
    QString box, typed;
    QString datebox, baddate;
    QString error;
};
void checkfailedcheck(ProgramFolder &folder, RecordWindow &w, const FailedCheck &c);

// New, with the kind's counter (a preference_table column) set before: the counter one on and dated
// today; the window on the new record in record mode with its close button and without the arrows; the
// date boxes that start at today showing it and their fields storing it; the record stored at once with
// Flag 100 and included in printing; the kind's list holding it alone under the view shown before.
struct NewRecord {
    QString newitem;
    QString counter;
    int nextid;
    QStringList todayboxes;
    QString closebutton;
    QStringList navbuttons;
};
void checknewrecord(ProgramFolder &folder, RecordWindow &w, const NewRecord &n);

} // namespace keldo::test
