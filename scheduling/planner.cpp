/*
 * The daily planner window. It builds a calendar, a notes box, an EXIT button and two tab pages
 * that share one grid cell: to-do lines with check boxes, and quarter-hour appointment slots. Each
 * visible entry is paired with a hidden box that holds its record link. rectoform copies
 * plannerday() into the boxes, and formtorec copies them back; writepage then stores that record
 * under pagedate_. Changing the day saves the old page first and rolls the calendar back if
 * anything fails. Double-clicks, caught by eventFilter, either place a pending appointment from
 * the shared state or save the page and open the linked record.
 */
#include "scheduling/planner.h"

#include "core/printing/printer.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "core/ui/wayout.h"
#include "core/ui/windowservices.h"
#include "scheduling/appointment.h"
#include "scheduling/plannerfile.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace keldo {

namespace {

// Rows per column block. The 60 slots fill three label/text column pairs (rows 0–19, 20–39,
// 40–59), and the 80 to-do lines fill four.
constexpr int rowsperblock = 20;
constexpr int rowheight = 21; // pixels; rows stand close, as on a paper planner

// The length limit matches what writefield keeps for a text field, so nothing typed is cut
// silently when the page is stored.
QLineEdit *entrybox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(plannerdayrec::textwidth); // what the screen shows is what is stored
    box->setFixedHeight(rowheight);
    return box;
}

// Holds a record code and has no length limit of its own; formtorec drops a code that is too long
// instead of cutting it.
QLineEdit *linkbox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->hide();
    return box;
}

// A tool tip that shows the entry as typed, even when it looks like markup.
QString plaintooltip(const QString &text)
{
    // Escaping inside <qt> makes Qt render the tool tip as rich text that shows the typed
    // characters literally. An empty entry gets no tool tip at all.
    return text.isEmpty() ? QString() : QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

// A box shows the start of its text, as it would after the agent typed it and left.
void showtext(QLineEdit *box, const QString &text)
{
    box->setText(text);
    // With the cursor at 0, a line longer than the box shows its start rather than its end.
    box->setCursorPosition(0);
}

void setdonestyle(QLineEdit *box, bool done)
{
    QFont font = box->font();
    font.setStrikeOut(done);
    box->setFont(font);
}

// Returns the box's position in the array, or -1 when absent; eventFilter uses it to map the
// watched object to a slot or a to-do index.
template <std::size_t N> int indexof(const std::array<QLineEdit *, N> &boxes, const QObject *box)
{
    const auto it = std::find(boxes.begin(), boxes.end(), box);
    return it == boxes.end() ? -1 : static_cast<int>(it - boxes.begin());
}

} // namespace

planner::planner()
{
    setObjectName(QStringLiteral("planner"));
    fitonscreenwhenshown(this);
    setWindowTitle(QStringLiteral("Daily Planner"));
    // The window is freed when closed, and closing it does not end the application.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *central = new QWidget(this);
    setCentralWidget(central);

    MonthView1 = new QCalendarWidget(central);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthView1->setFirstDayOfWeek(Qt::Sunday);
    MonthView1->setGridVisible(true);
    // Year files are named with four digits.
    MonthView1->setDateRange(QDate(1000, 1, 1), QDate(9999, 12, 31));

    Frame2 = new QGroupBox(QStringLiteral("Notes"), central);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    notes = entrybox(Frame2, QStringLiteral("notes"));
    auto *noteslayout = new QVBoxLayout(Frame2);
    noteslayout->addWidget(notes);

    Command1 = namedbutton(central, QStringLiteral("Command1"), QStringLiteral("EXIT"), true);
    Command1->setMinimumHeight(pixelsfromtwips(495));

    auto *left = new QVBoxLayout;
    left->addWidget(MonthView1);
    left->addWidget(Frame2);
    left->addStretch();
    left->addWidget(Command1);

    TabStrip1 = new QTabBar(central);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("To-Do List"));
    TabStrip1->addTab(QStringLiteral("Planner"));
    TabStrip1->setExpanding(false);

    // The two pages share one place: it is as large as the larger page, so the window keeps its size
    // whichever tab is shown.
    auto *pages = new QGridLayout;
    // Both pages go into cell (0,0); TabStrip1_Click later hides one of them.
    for (QWidget *page : {buildtodopage(), buildappointmentpage()}) {
        QSizePolicy keepplace = page->sizePolicy();
        keepplace.setRetainSizeWhenHidden(true);
        page->setSizePolicy(keepplace);
        pages->addWidget(page, 0, 0);
    }

    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(TabStrip1);
    right->addLayout(pages, 1);

    auto *layout = new QHBoxLayout(central);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    buildmenus();

    // The hidden link boxes stay out of the tab order. Each check box comes right before its to-do
    // line.
    QList<QWidget *> order{MonthView1, TabStrip1};
    for (int j = 0; j < taskcount; ++j)
        order << cb[j] << td[j];
    for (QLineEdit *box : timeperiod)
        order << box;
    order << notes << Command1;
    settaborder(order);

    // Load: the link boxes are never shown; the to-do page comes first.
    for (QLineEdit *box : tp)
        box->hide();
    // Called directly because tab 0 is already current and currentChanged is connected only later,
    // so no signal would show the to-do page.
    TabStrip1_Click(0);

    // The end of the run writes the page on screen, and nothing else of the close: the window is not
    // freed or hidden and the main window is not brought forward.
    keeponwayout(
        this, {QStringLiteral("the planner page's changes"), [this](QString *error) { return writepage(error); }, {}});

    connect(MonthView1, &QCalendarWidget::clicked, this, &planner::MonthView1_DateClick);
    // A date chosen with the keys switches the day as a click does.
    connect(MonthView1, &QCalendarWidget::selectionChanged, this,
            [this] { MonthView1_DateClick(MonthView1->selectedDate()); });
    connect(TabStrip1, &QTabBar::currentChanged, this, &planner::TabStrip1_Click);
    connect(Command1, &QPushButton::clicked, this, &planner::Command1_Click);
}

QWidget *planner::buildtodopage()
{
    plannerframe = new QGroupBox(QStringLiteral("Today's To Do Items"));
    plannerframe->setObjectName(QStringLiteral("plannerframe"));
    auto *grid = new QGridLayout(plannerframe);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    for (int j = 0; j < taskcount; ++j) {
        cb[j] = new QCheckBox(plannerframe);
        cb[j]->setObjectName(QStringLiteral("cb_%1").arg(j));
        td[j] = entrybox(plannerframe, QStringLiteral("td_%1").arg(j));
        td[j]->setMinimumWidth(150);
        td[j]->installEventFilter(this);
        tp[j] = linkbox(plannerframe, QStringLiteral("tp_%1").arg(j));
        // Example: j = 45 gives column 4 and row 5, so its check box sits in column 4 and its text
        // in column 5.
        const int column = 2 * (j / rowsperblock);
        grid->addWidget(cb[j], j % rowsperblock, column);
        grid->addWidget(td[j], j % rowsperblock, column + 1);
        // Only the text columns stretch; the check box and label columns stay narrow.
        grid->setColumnStretch(column + 1, 1);
    }
    return plannerframe;
}

QWidget *planner::buildappointmentpage()
{
    appointmentframe = new QGroupBox(QStringLiteral("Appointments"));
    appointmentframe->setObjectName(QStringLiteral("appointmentframe"));
    auto *grid = new QGridLayout(appointmentframe);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    for (int i = 0; i < slotcount; ++i) {
        Label1[i] = new QLabel(slotlabel(i), appointmentframe);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        timeperiod[i] = entrybox(appointmentframe, QStringLiteral("timeperiod_%1").arg(i));
        timeperiod[i]->setMinimumWidth(200);
        timeperiod[i]->installEventFilter(this);
        d[i] = linkbox(appointmentframe, QStringLiteral("d_%1").arg(i));
        const int column = 2 * (i / rowsperblock);
        grid->addWidget(Label1[i], i % rowsperblock, column);
        grid->addWidget(timeperiod[i], i % rowsperblock, column + 1);
        grid->setColumnStretch(column + 1, 1);
    }
    return appointmentframe;
}

void planner::buildmenus()
{
    m_file = menuBar()->addMenu(QStringLiteral("&File"));
    m_file->setObjectName(QStringLiteral("m_file"));
    // Passing a null menu puts the action straight on the menu bar, as Re-Schedule is.
    auto item = [this](QMenu *menu, const char *name, const char *caption, void (planner::*slot)()) {
        QAction *action =
            menu ? menu->addAction(QString::fromLatin1(caption)) : menuBar()->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_Clear = item(m_file, "m_Clear", "&Clear", &planner::m_Clear_Click);
    m_save = item(m_file, "m_save", "&Save", &planner::m_save_Click);
    m_print = item(m_file, "m_print", "&Print", &planner::m_print_Click);
    m_exit = item(m_file, "m_exit", "E&xit", &planner::m_exit_Click);
    m_reschedule = item(nullptr, "m_reschedule", "Re-Schedule To Do List", &planner::m_reschedule_Click);
}

QString planner::slotlabel(int i)
{
    // Example: i = 0 is 420 minutes, giving hour (7+11)%12+1 = 7, "7:00". i = 24 is 780 minutes,
    // hour 13, which maps to 1, "1:00". i = 59 is 1305 minutes, "9:45".
    const int minutes = 7 * 60 + 15 * i;
    const int hour = (minutes / 60 + 11) % 12 + 1;
    return QStringLiteral("%1:%2").arg(hour).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void planner::rectoform()
{
    const plannerdayrec &day = plannerday();
    for (int i = 0; i < slotcount; ++i) {
        showtext(timeperiod[i], day.slot(i));
        // The tool tip is built from what the box holds after setText, which the box's length
        // limit may already have cut.
        timeperiod[i]->setToolTip(plaintooltip(timeperiod[i]->text()));
        d[i]->setText(day.slotlinkcode(i));
    }
    showtext(notes, day.notes());
    for (int j = 0; j < taskcount; ++j) {
        showtext(td[j], day.task(j));
        cb[j]->setChecked(day.done(j));
        tp[j]->setText(day.tasklinkcode(j));
        setdonestyle(td[j], day.done(j));
        td[j]->setToolTip(plaintooltip(td[j]->text()));
    }
    // The page date is read from the calendar, so the calendar must already show the loaded day;
    // showday sets it before calling this.
    pagedate_ = MonthView1->selectedDate();
    setWindowTitle(datetext(pagedate_));
}

void planner::formtorec()
{
    plannerdayrec &day = plannerday();
    // A link that does not fit its field is left out rather than cut: a cut link names another record.
    auto fittinglink = [](const QLineEdit *box) {
        const QString link = trimblanks(box->text());
        return link.size() <= plannerdayrec::linkwidth ? link : QString();
    };
    for (int i = 0; i < slotcount; ++i) {
        // Entries are stored without surrounding blanks.
        day.setslot(i, trimblanks(timeperiod[i]->text()));
        day.setslotlink(i, fittinglink(d[i]));
    }
    day.setnotes(trimblanks(notes->text()));
    for (int j = 0; j < taskcount; ++j) {
        day.settask(j, trimblanks(td[j]->text()));
        day.setdone(j, cb[j]->isChecked());
        day.settasklink(j, fittinglink(tp[j]));
    }
}

bool planner::savepage()
{
    QString error;
    if (writepage(&error))
        return true;
    errorbox(error, this);
    return false;
}

bool planner::writepage(QString *error)
{
    // Before any page is loaded there is nothing to write. Returning true keeps closeEvent and the
    // end of the run from reporting a failure.
    if (!pagedate_.isValid())
        return true; // no page yet
    // plannerday() is overwritten with the screen's contents here, so it holds this page even when
    // the write that follows fails.
    formtorec();
    return writeplannerday(pagedate_, error);
}

void planner::setcalendardate(const QDate &date)
{
    // Blocking signals keeps selectionChanged from re-entering MonthView1_DateClick;
    // setCurrentPage brings the date's month into view.
    const QSignalBlocker quiet(MonthView1);
    MonthView1->setSelectedDate(date);
    MonthView1->setCurrentPage(date.year(), date.month());
}

bool planner::showday(const QDate &date)
{
    // The old page is saved under pagedate_ before loadplannerday replaces plannerday(). If the
    // save fails, nothing is loaded. If the load fails, plannerday() and the boxes keep the old
    // page.
    if (!savepage() || !loadplannerday(date, this)) {
        setcalendardate(pagedate_); // the calendar goes back to the page still shown
        return false;
    }
    setcalendardate(date);
    rectoform();
    return true;
}

void planner::MonthView1_DateClick(const QDate &date)
{
    // Choosing the date already shown does nothing, so the page is not saved and reloaded.
    if (date != pagedate_)
        showday(date);
}

void planner::TabStrip1_Click(int index)
{
    // Index 0 shows the to-do page; any other index shows the appointments.
    plannerframe->setVisible(index == 0);
    appointmentframe->setVisible(index != 0);
}

// Only the boxes are emptied. The day in its file changes only at the next save, day change or
// close.
void planner::m_Clear_Click()
{
    for (int i = 0; i < slotcount; ++i) {
        timeperiod[i]->clear();
        d[i]->clear();
    }
    for (int j = 0; j < taskcount; ++j) {
        td[j]->clear();
        tp[j]->clear();
        cb[j]->setChecked(false);
    }
    notes->clear();
}

void planner::m_save_Click()
{
    savepage();
}

void planner::m_print_Click()
{
    if (!confirmbox(QStringLiteral("Print Daily Planner?"), this))
        return;
    // Only the appointment slots are tested, so a page with to-do lines but no appointments
    // reports nothing to print.
    if (std::all_of(timeperiod.begin(), timeperiod.end(), [](const QLineEdit *box) { return box->text().isEmpty(); })) {
        messagebox(QStringLiteral("There is nothing to print"), this);
        return;
    }
    Printer &p = printer();
    const QString date = datetext(pagedate_);
    p.setfontbold(true);
    p.setfontsize(12);
    p.print(QStringLiteral("Daily Planner ") + date);
    p.emptyline();
    p.setfontbold(false);
    for (int i = 0; i < slotcount; ++i) {
        if (!timeperiod[i]->text().isEmpty())
            p.printwrapped(slotlabel(i) + QStringLiteral(": ") + trimblanks(timeperiod[i]->text()));
    }
    p.emptyline();
    p.emptyline();
    p.setfontbold(true);
    p.print(QStringLiteral("To Do List for ") + date);
    p.emptyline();
    p.setfontbold(false);
    for (int j = 0; j < taskcount; ++j) {
        // Checked lines are left off. To-do text prints as it stands in the box, while slot text
        // is trimmed.
        if (!cb[j]->isChecked() && !td[j]->text().isEmpty())
            p.printwrapped(td[j]->text());
    }
    p.enddoc();
}

void planner::timeperiod_DblClick(int i)
{
    entrydoubleclicked(timeperiod[i], d[i]);
}

void planner::td_DblClick(int j)
{
    entrydoubleclicked(td[j], tp[j]);
}

void planner::entrydoubleclicked(QLineEdit *entry, QLineEdit *link)
{
    // A pending appointment takes precedence over following the entry's own link.
    if (state().appointmentpending)
        placeappointment(entry, link);
    else
        followlink(link);
}

void planner::placeappointment(QLineEdit *entry, QLineEdit *link)
{
    SharedState &s = state();
    // Spaces are removed from the code. A code longer than linkwidth is not kept at all, since a
    // cut code would name another record. The pending flag is cleared and the page saved at once.
    const QString code = QString(s.appointmentlink).remove(u' ');
    const bool fits = code.size() <= plannerdayrec::linkwidth;
    showtext(entry, trimblanks(s.appointmenttext));
    link->setText(fits ? code : QString());
    s.appointmentpending = false;
    savepage();
    if (!fits)
        messagebox(QStringLiteral("The appointment was set without a link to its record: the record's number "
                                  "is too long to be kept in the planner."),
                   this);
}

void planner::followlink(const QLineEdit *link)
{
    // The page is saved before another record opens. Example: "2 123" becomes "2123", so kind 2
    // opens id 123. An empty code, or one whose first character is not 1 to 3, does nothing.
    const QString code = QString(link->text()).remove(u' ');
    if (!savepage())
        return;
    const QChar kind = code.isEmpty() ? QChar() : code.front();
    if (kind < u'1' || kind > u'3')
        return;
    const qint64 id = readwholenumber(code.mid(1));
    if (openrecord(kind.digitValue(), id, this))
        hide(); // stays loaded with its page
}

void planner::closeEvent(QCloseEvent *event)
{
    // One box: why the page could not be saved, and whether to close all the same.
    QString error;
    // The page is written first. Only a failed write asks the agent, and a No keeps the window
    // open with its edits.
    if (!writepage(&error)
        && !dialogs().askyesno(this, QStringLiteral("Message"),
                               error + QStringLiteral("\n\nClose the planner anyway and lose its changes?"))) {
        event->ignore();
        return;
    }
    event->accept();
    bringmainwindowforward();
}

bool planner::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Returning true consumes the double-click, so the line edit does not also run its own
        // handling of it.
        if (const int i = indexof(timeperiod, watched); i >= 0) {
            timeperiod_DblClick(i);
            return true;
        }
        if (const int j = indexof(td, watched); j >= 0) {
            td_DblClick(j);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool showplanner(const QDate &date)
{
    // This check must come before form<planner>(), which creates the window when none is loaded.
    const bool wasopen = loadedform<planner>() != nullptr;
    planner &window = form<planner>();
    if (!window.showday(date)) {
        if (!wasopen)
            delete &window;
        return false;
    }
    window.show();
    window.raise();
    window.activateWindow();
    return true;
}

} // namespace keldo
