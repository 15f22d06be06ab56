/*
 * Builds and runs the "Enter Message" scheduler: a calendar and a time box on the left, and on the
 * right either a message box or a letter path with a browse button, over a row holding Save
 * Message and EXIT. The constructor reads the message type from the shared state's newmessagetype,
 * then registers with the way-out hooks so that any end of the run treats a reminder being
 * re-scheduled the way EXIT does. Save turns the boxes into a MessageEntry and hands it, with the
 * replaced reminder's id, to storemessage. Save, EXIT and the close box all end in unload, which
 * first gives up any pending replacement and only then drops the window from the shared registry.
 * showscheduler and the three hand-offs reuse an open window, or make one through form<>.
 */
#include "scheduling/generalmessagecreate.h"

#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/wayout.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <typeindex>

namespace keldo {

namespace {

// Makes a bold, underlined label with the given object name, used for the headings of the two
// columns.
QLabel *caption(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

} // namespace

generalmessagecreate::generalmessagecreate()
{
    setObjectName(QStringLiteral("generalmessagecreate"));
    setWindowTitle(QStringLiteral("Enter Message"));
    // Closing this window does not count toward quitting the application, even when it is the last
    // window open.
    setAttribute(Qt::WA_QuitOnClose, false);

    Label1_0 = caption(QStringLiteral("Label1_0"), QStringLiteral("Click on Date"), this);
    Label1_1 = caption(QStringLiteral("Label1_1"), QStringLiteral("Message"), this);
    // Hidden for letters, its row stays, so the letter box lines up with the calendar's top.
    QSizePolicy keeprow = Label1_1->sizePolicy();
    keeprow.setRetainSizeWhenHidden(true);
    Label1_1->setSizePolicy(keeprow);
    Month1 = newcalendar(this, QStringLiteral("Month1"));
    Month1->setGridVisible(true);

    Frame1 = new QGroupBox(QStringLiteral("Time"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    QFont bold = Frame1->font();
    bold.setBold(true);
    Frame1->setFont(bold);
    time1 = new QLineEdit(Frame1);
    time1->setObjectName(QStringLiteral("time1"));
    QFont plain = time1->font();
    plain.setBold(false); // the frame's caption is bold, the time typed in it is not
    time1->setFont(plain);
    auto *timelayout = new QHBoxLayout(Frame1);
    timelayout->addWidget(time1);

    message1 = new QPlainTextEdit(this);
    message1->setObjectName(QStringLiteral("message1"));
    message1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    letterpath = new QLineEdit(this);
    letterpath->setObjectName(QStringLiteral("letterpath"));
    Command3 = namedbutton(this, QStringLiteral("Command3"), QStringLiteral("Browse to Letter"), true);
    Command1 = namedbutton(this, QStringLiteral("Command1"), QStringLiteral("Save Message"), true);
    Command2 = namedbutton(this, QStringLiteral("Command2"), QStringLiteral("EXIT"), true);
    // The id starts as "0" and stays so for a general reminder; the hand-offs overwrite it with
    // the record's id.
    customerid = new QLineEdit(QStringLiteral("0"), this);
    customerid->setObjectName(QStringLiteral("customerid"));
    customerid->hide();

    auto *left = new QVBoxLayout;
    left->addWidget(Label1_0);
    left->addWidget(Month1);
    left->addWidget(Frame1);
    left->addStretch();

    auto *letterrow = new QHBoxLayout;
    letterrow->addWidget(letterpath, 1);
    letterrow->addWidget(Command3);
    auto *right = new QVBoxLayout;
    right->addWidget(Label1_1);
    right->addWidget(message1, 1);
    right->addLayout(letterrow);
    right->addStretch(); // the letter boxes sit at the top when the message box is hidden

    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Command1);
    bottom->addStretch();
    bottom->addWidget(Command2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    settaborder({Month1, time1, message1, letterpath, Command3, Command1, Command2});

    resize(620, 340);
    // Centred on the primary screen's free area; with no primary screen the window keeps its
    // default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(Command1, &QPushButton::clicked, this, &generalmessagecreate::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &generalmessagecreate::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &generalmessagecreate::Command3_Click);

    // Runs after the signals are connected, and sets the date, time and type for the fresh window.
    load();

    // Every end of the run does for a reminder being re-scheduled what EXIT does.
    keeponwayout(this, {QStringLiteral("the reminder being re-scheduled"),
                        [this](QString *error) { return putbackreplaced(error); }, [this] { takebackreplaced(); }});
}

void generalmessagecreate::load()
{
    // A fresh window starts at today and 8:30 AM; an open window that showscheduler reuses keeps
    // whatever was typed.
    Month1->setSelectedDate(clock::today());
    time1->setText(QStringLiteral("8:30 AM"));
    // Read from the shared state, so a caller must set newmessagetype before form<> makes the
    // window; showscheduler does this.
    type_ = MessageType(state().newmessagetype);
    if (isletter(type_))
        showletterboxes();
    else
        showmessageboxes();
}

void generalmessagecreate::showmessageboxes()
{
    Label1_1->show();
    message1->show();
    letterpath->hide();
    Command3->hide();
    // Removes the "Sent Letter" text that showletterboxes left, so a letter switched to a reminder
    // does not save it as the reminder's text.
    message1->clear();
}

void generalmessagecreate::showletterboxes()
{
    Label1_1->hide();
    message1->hide();
    letterpath->show();
    Command3->show();
    // The hidden box gets fixed text, which messagetext() returns and storemessage saves as the
    // letter's message text.
    message1->setPlainText(QStringLiteral("Sent Letter"));
}

bool generalmessagecreate::showsletterboxes() const
{
    // isHidden reads the widget's own hide flag, so the answer is right even before the window
    // itself is shown.
    return !letterpath->isHidden();
}

QString generalmessagecreate::messagetext() const
{
    return tocrlf(message1->toPlainText());
}

void generalmessagecreate::setmessagetext(const QString &text)
{
    message1->setPlainText(fromcrlf(text));
}

MessageEntry generalmessagecreate::entry() const
{
    // The boxes are copied as typed; storemessage rejects a time that does not parse or a date out
    // of range.
    MessageEntry e;
    e.type = type_;
    e.customerid = customerid->text();
    e.text = messagetext();
    e.date = Month1->selectedDate();
    e.time = time1->text();
    e.letterpath = letterpath->text();
    return e;
}

void generalmessagecreate::savemessage()
{
    QString error;
    // Passing replacing_ lets storemessage delete the old reminder in the same transaction that
    // inserts the new one.
    if (!storemessage(entry(), replacing_, &error)) {
        // The box gets this window as its parent only while the window is visible.
        reportmessageerror(error, isVisible() ? this : nullptr);
        return;
    }
    // Cleared before unload: the replaced reminder is already deleted, so giveupreplacing must not
    // try to mark it unseen again.
    replacing_.reset();
    unload();
}

bool generalmessagecreate::putbackreplaced(QString *error)
{
    // With nothing pending, or with a reminder the due check never marked seen (setreplacing with
    // seen false), there is nothing to undo.
    if (!replacing_ || !replacingseen_)
        return true;
    // The reminder was marked seen when it popped up; unseen again, the next check shows it again. One
    // deleted meanwhile is not there to change. Left seen, it would never show again: a mark that
    // fails keeps it this window's to replace.
    QString reason;
    // putback_ records a success, so a second call, from the end of the run and then from unload,
    // writes only once.
    if (putback_.putback(*replacing_, &reason))
        return true;
    *error = writefailure(state().message_db, QStringLiteral("put the reminder back on the schedule"), reason);
    return false;
}

void generalmessagecreate::takebackreplaced()
{
    if (replacing_)
        putback_.takeback(*replacing_);
}

bool generalmessagecreate::giveupreplacing()
{
    QString error;
    if (!putbackreplaced(&error)) {
        errorbox(error, isVisible() ? this : nullptr);
        return false;
    }
    // With the replacement and the put-back record both dropped, a later takebackreplaced does
    // nothing, and a later setreplacing starts clean.
    replacing_.reset();
    putback_.forget();
    return true;
}

bool generalmessagecreate::unload()
{
    // Once the window is on its way out, a second call returns true without giving up the
    // replacement or touching the registry again.
    if (unloading_)
        return true;
    if (!giveupreplacing())
        return false;
    unloading_ = true;
    // Forgotten at once, so the next use loads a fresh window even before this one is deleted.
    auto &windows = state().windows;
    const auto it = windows.find(std::type_index(typeid(generalmessagecreate)));
    // The registry is keyed by type; the entry is erased only while it still points at this
    // window, so a newer instance stays registered.
    if (it != windows.end() && it->second == this)
        windows.erase(it);
    hide();
    // Deleted only after control returns to the event loop, so the slot or closeEvent that called
    // unload finishes on a live object.
    deleteLater();
    return true;
}

void generalmessagecreate::Command1_Click()
{
    savemessage();
}

void generalmessagecreate::Command2_Click()
{
    unload();
}

void generalmessagecreate::Command3_Click()
{
    const QString chosen = dialogs().openfile(this, QStringLiteral("Open"), lettersfolder(), allfilesfilter());
    // A cancelled dialog returns an empty path and leaves the box as it was.
    if (!chosen.isEmpty())
        letterpath->setText(QDir::toNativeSeparators(chosen));
}

void generalmessagecreate::closeEvent(QCloseEvent *event)
{
    // Ignoring the close keeps the window open when its reminder could not be put back.
    if (unload())
        event->accept();
    else
        event->ignore();
}

generalmessagecreate *showscheduler(MessageType type)
{
    // An open window must give up its replacement first; returning null stops the hand-offs from
    // overwriting its customer id and text.
    if (generalmessagecreate *open = loadedform<generalmessagecreate>(); open && !open->giveupreplacing()) {
        // Its reminder could not be put back: the open entry stays as it is, to be saved or left later.
        open->show();
        open->raise();
        return nullptr;
    }
    state().newmessagetype = quint8(type);
    // Checked before form<>, which makes a window when none is loaded; a new window's load has
    // already arranged its boxes.
    const bool wasloaded = loadedform<generalmessagecreate>() != nullptr;
    generalmessagecreate &scheduler = form<generalmessagecreate>();
    if (wasloaded) {
        // A reused window keeps its date and time but saves with the new type.
        scheduler.setmessagetype(type);
        // What is shown is what is saved: a letter never hides a reminder's text, nor the reverse.
        if (isletter(type) != scheduler.showsletterboxes()) {
            if (isletter(type))
                scheduler.showletterboxes();
            else
                scheduler.showmessageboxes();
        }
    }
    scheduler.show();
    scheduler.raise();
    scheduler.activateWindow();
    return &scheduler;
}

void schedulegeneralmessage()
{
    showscheduler(MessageType::generalreminder);
}

void schedulereminder(MessageType type, const QString &customerid, const QString &text)
{
    // A null result means the open scheduler was kept as it was, so this customer id and text are
    // dropped.
    if (generalmessagecreate *scheduler = showscheduler(type)) {
        scheduler->customerid->setText(customerid);
        scheduler->setmessagetext(text);
    }
}

void scheduleletter(MessageType type, const QString &customerid)
{
    if (generalmessagecreate *scheduler = showscheduler(type))
        scheduler->customerid->setText(customerid);
}

} // namespace keldo
