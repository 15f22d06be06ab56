/*
 * Builds the parts the record windows' search windows share: the personal-information frame, date
 * buttons beside date boxes, range rows and a command row, each box and button named so it can be
 * found later by object name. showsearchresult reads the view once and reports the count. When
 * records were found, or the target asks for it, it installs the view and list in the kind's store
 * and fills the record window's grid from the same rows. A SearchWindow forgets itself and deletes
 * itself later when closed, so each use builds a new one.
 */
#include "core/recordwindow/searchform.h"

#include "core/recordwindow/recordwindow.h"
#include "core/recordwindow/searchcriteria.h"
#include "core/storage/sharedstate.h"
#include "core/ui/choosedate.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace keldo {

namespace {
// Caption and box name for each row. personalinformationframe lays them out and
// personalinformationboxes lists the names, both in this order, so the two stay in step.
const std::pair<const char *, const char *> personalrows[] = {
    {"Last Name:", "last"}, {"First Name:", "first"}, {"Business Name:", "businessname"}, {"City:", "city"},
    {"State:", "state"},    {"Phone:", "phone"},      {"Employer:", "employer"},
};
} // namespace

QGroupBox *personalinformationframe(QWidget *window, const QString &framename)
{
    auto *frame = new QGroupBox(QStringLiteral("Personal Information"), window);
    frame->setObjectName(framename);
    auto *grid = new QGridLayout(frame);
    for (const auto &[caption, name] : personalrows) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QString::fromLatin1(caption), frame), row, 0);
        auto *box = new QLineEdit(frame);
        box->setObjectName(QString::fromLatin1(name));
        grid->addWidget(box, row, 1);
    }
    // A stretch row below the last box keeps the rows packed at the top when the frame is taller.
    grid->setRowStretch(grid->rowCount(), 1);
    return frame;
}

QStringList personalinformationboxes()
{
    QStringList boxes;
    for (const auto &row : personalrows)
        boxes << QString::fromLatin1(row.second);
    return boxes;
}

QPushButton *datepickerbutton(QLineEdit *box, const QString &buttonname, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("D"), parent);
    button->setObjectName(buttonname);
    button->setAutoDefault(false);
    // Square, as tall as the box it sits beside.
    const int side = box->sizeHint().height();
    button->setFixedSize(side, side);
    // The box is the connection's context, so the link goes when the box is destroyed. The box
    // takes whatever text the picker returns.
    QObject::connect(button, &QPushButton::clicked, box, [box] { box->setText(showchoosedate(box->window())); });
    return button;
}

SearchWindow::SearchWindow(const QString &name, const QString &caption, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
}

QPushButton *SearchWindow::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

QLineEdit *SearchWindow::addbox(const QString &name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    return edit;
}

QLabel *SearchWindow::caption(const char *text, QWidget *parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

void SearchWindow::addrange(QGridLayout *grid, int row, int column, const char *text, const QString &first,
                            const QString &second, std::span<const SearchDateButton> datebuttons)
{
    QWidget *frame = grid->parentWidget();
    // Minimum box width: the width of a sample date in the window's font.
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000"));
    grid->addWidget(caption(text, frame), row, column);
    // Columns from column on are caption, first box, its date button, "to", second box, its date
    // button; with column 0 the second box lands in 4 and its button in 5.
    grid->addWidget(caption("to", frame), row, column + 3, Qt::AlignCenter);
    for (const QString &name : {first, second}) {
        const int at = column + (name == first ? 1 : 4);
        QLineEdit *edit = addbox(name);
        edit->setMinimumWidth(width);
        grid->addWidget(edit, row, at);
        for (const SearchDateButton &pair : datebuttons) {
            // A box gets a button only when the table pairs it with one.
            if (name == QLatin1String(pair.box))
                grid->addWidget(datepickerbutton(edit, QString::fromLatin1(pair.button), frame), row, at + 1);
        }
    }
}

QHBoxLayout *SearchWindow::commandrow(std::initializer_list<CommandButton> buttons, int minimumwidth)
{
    auto *row = new QHBoxLayout;
    for (const CommandButton &b : buttons) {
        QPushButton *button = namedbutton(this, QString::fromLatin1(b.name), QString::fromLatin1(b.caption));
        button->setMinimumWidth(minimumwidth);
        // The window is the connection's context, so no command runs after the window is
        // destroyed.
        connect(button, &QPushButton::clicked, this, b.command);
        row->addWidget(button);
    }
    row->addStretch(1);
    return row;
}

bool SearchWindow::runsearch(int kind, const View &view, const QStringList &gridfields, const QString &nonetext,
                             const std::function<RecordWindow &()> &window)
{
    SearchTarget target;
    target.kind = kind;
    target.gridfields = gridfields;
    target.nonetext = nonetext;
    // The lambda holds window by reference. That works because showsearchresult calls it only
    // before returning. With emptyisview left false, a search that finds nothing never calls the
    // window.
    target.window = [&window](int found) { return found > 0 ? &window() : nullptr; };
    return showsearchresult(view, target, this);
}

bool showsearchresult(const View &view, const SearchTarget &target, QWidget *parent)
{
    const RecordStore store(target.kind);
    RecordList found;
    StoredRows rows;
    QString error;
    const bool whole = found.open(store.database(), view, QStringLiteral("id"), &error, &rows, target.gridfields);
    // If nothing was read at all, it is reported as a read failure and nothing in shared state is
    // touched. A read that stopped after some rows carries on with those rows.
    if (!whole && rows.count() == 0) {
        errorbox(readfailure(store.database(), store.kind().records, error), parent);
        return false;
    }
    const int count = found.count();
    // Only a whole read reports a count. A partial one gets its own box at the end, after the grid
    // is filled.
    if (whole)
        reportsearch(count, target.nonetext, parent);
    RecordWindow *records = nullptr;
    if (count > 0 || target.emptyisview) {
        // Loaded before the view is set, so that a first load cannot put its default view in the
        // search's place; its grid waits for the rows read above.
        const RecordWindow::DeferredGrid deferred;
        records = target.window(count);
        // The list with what was read of the view, and why the read stopped when it did.
        store.view() = view;
        // ViewRead::of is given the rows before they are moved into the grid below.
        store.list().setread(std::move(found), ViewRead::of(rows, error));
    }
    if (records) {
        records->cleargrid();
        records->creategrid(std::move(rows));
    }
    if (!whole)
        errorbox(partialreadfailure(store.database(), store.kind().records, error, count), parent);
    return count > 0;
}

void SearchWindow::leaveto(QWidget &window)
{
    // Closing first runs closeEvent, which schedules this window's deletion. The record window is
    // then shown and brought to the front.
    close();
    window.show();
    window.raise();
    window.activateWindow();
}

void SearchWindow::closeEvent(QCloseEvent *event)
{
    forgetform(this);
    event->accept();
    deleteLater();
}

} // namespace keldo
