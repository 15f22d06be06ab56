#include "scheduling/generalmessage.h"

#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "core/ui/wayout.h"
#include "core/ui/windowservices.h"
#include "scheduling/generalmessagecreate.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace keldo {

namespace {

// Owns the message windows for the length of the run (of the shared state): they are windows of
// their own, but go with the state like every other window.
class messagewindowholder : public QWidget {
public:
    messagewindowholder()
    {
        setObjectName(QStringLiteral("messagewindowholder"));
        // One step for all the reminders on screen: one question when their file is held.
        keeponwayout(this, {QStringLiteral("the reminders on screen"), &putbackreminders, &takebackreminders});
    }

private:
    static bool putbackreminders(QString *error)
    {
        QString reason;
        for (generalmessage *window : openmessagewindows()) {
            if (!window->putback(&reason)) {
                *error = writefailure(state().message_db,
                                      QStringLiteral("put the reminders on screen back on the schedule"), reason);
                return false;
            }
        }
        return true;
    }
    static void takebackreminders()
    {
        for (generalmessage *window : openmessagewindows())
            window->takeback();
    }
};

QFont boldfont(const QWidget *widget, double points = 0)
{
    QFont font = widget->font();
    font.setBold(true);
    if (points > 0)
        font.setPointSizeF(points);
    return font;
}

QLabel *boldlabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(boldfont(label));
    return label;
}

} // namespace

generalmessage::generalmessage(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("generalmessage"));
    setWindowTitle(QStringLiteral("Message"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette yellow = palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    setPalette(yellow);
    setAutoFillBackground(true);

    Label1 = boldlabel(QStringLiteral("Label1"), QStringLiteral("Date:"), this);
    Label2 = boldlabel(QStringLiteral("Label2"), QStringLiteral("Time:"), this);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    messagedate = boldlabel(QStringLiteral("messagedate"), QString(), this);
    messagetime = boldlabel(QStringLiteral("messagetime"), QString(), this);

    Label3 = new QLabel(QStringLiteral("You Have a Message!"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont headline = boldfont(Label3, 13.5);
    headline.setUnderline(true);
    Label3->setFont(headline);
    Label3->setAlignment(Qt::AlignCenter);
    QPalette red = Label3->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label3->setPalette(red);

    messagetext = new QPlainTextEdit(this);
    messagetext->setObjectName(QStringLiteral("messagetext"));
    messagetext->setFont(boldfont(messagetext, 9.75));
    messagetext->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Command1 = namedbutton(this, QStringLiteral("Command1"), QStringLiteral("Re-Schedule Message"), true);
    Command3 = namedbutton(this, QStringLiteral("Command3"), QStringLiteral("View Customer"), true);
    Command2 = namedbutton(this, QStringLiteral("Command2"), QStringLiteral("Delete Message"), true);
    Command3->hide();

    messageid = new QLabel(this);
    messageid->setObjectName(QStringLiteral("messageid"));
    messageid->hide();
    customerid = new QLineEdit(QStringLiteral("0"), this);
    customerid->setObjectName(QStringLiteral("customerid"));
    customerid->hide();
    messagetype = new QLineEdit(QStringLiteral("0"), this);
    messagetype->setObjectName(QStringLiteral("messagetype"));
    messagetype->hide();

    auto *when = new QGridLayout;
    when->addWidget(Label1, 0, 0);
    when->addWidget(messagedate, 0, 1);
    when->addWidget(Label2, 1, 0);
    when->addWidget(messagetime, 1, 1);
    when->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(when);
    layout->addWidget(Label3);
    layout->addWidget(messagetext, 1);
    layout->addLayout(buttons);

    settaborder({messagetext, Command1, Command3, Command2});
    resize(460, 330);

    connect(Command1, &QPushButton::clicked, this, &generalmessage::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &generalmessage::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &generalmessage::Command3_Click);
}

qint64 generalmessage::heldmessageid() const
{
    return messageid->text().toLongLong();
}

MessageType generalmessage::shownmessagetype() const
{
    return MessageType(quint8(readwholenumber(messagetype->text())));
}

void generalmessage::Command1_Click()
{
    // The reminder stays stored until the scheduler saves its successor; EXIT there keeps it.
    const qint64 id = heldmessageid();
    generalmessagecreate *scheduler = showscheduler(shownmessagetype());
    if (!scheduler)
        return; // the scheduler is busy with another reminder it could not put back; this one stays here
    if (scheduler->showsletterboxes())
        scheduler->showmessageboxes();
    scheduler->customerid->setText(customerid->text());
    scheduler->time1->setText(trimblanks(messagetime->text()));
    if (const std::optional<QDate> date = parsedate(trimblanks(messagedate->text())))
        scheduler->Month1->setSelectedDate(*date);
    scheduler->setmessagetext(trimblanks(tocrlf(messagetext->toPlainText())));
    // Replacing a reminder another window deleted meanwhile deletes nothing (ids are never given twice).
    scheduler->setreplacing(id, seen_);
    settled_ = true;
    close();
}

void generalmessage::Command2_Click()
{
    // A delete that fails leaves the reminder stored: the window stays open on it, so it is not taken
    // for gone, and the agent can try again.
    QString error;
    if (!deletemessage(heldmessageid(), &error)) {
        errorbox(writefailure(state().message_db, QStringLiteral("delete the message"), error), this);
        return;
    }
    settled_ = true;
    close();
}

void generalmessage::Command3_Click()
{
    if (isreminder(shownmessagetype()))
        openrecord(customerkindof(shownmessagetype()), readwholenumber(customerid->text()), this);
}

void generalmessage::closeEvent(QCloseEvent *event)
{
    // A seen reminder is dismissed by the close (also one another window showed as seen). A delete
    // that fails leaves it stored: said as Delete Message says it, and the window stays open on it.
    QString error;
    if (!settled_ && !deleteseenmessage(heldmessageid(), &error)) {
        errorbox(writefailure(state().message_db, QStringLiteral("delete the message"), error), this);
        event->ignore();
        return;
    }
    closed_ = true;
    event->accept();
}

bool generalmessage::putback(QString *reason)
{
    return settled_ || !seen_ || putback_.putback(heldmessageid(), reason);
}

void generalmessage::takeback()
{
    putback_.takeback(heldmessageid());
}

namespace {

// A window opened while others are open stands a step down and right of the newest, so that every
// reminder shows at least its title bar.
void cascadeoveropen(generalmessage *window, const QList<generalmessage *> &open)
{
    if (open.isEmpty() || !window->screen())
        return;
    QList<QRect> frames;
    for (const generalmessage *other : open)
        frames << other->frameGeometry();
    // Not shown yet, so without its frame: the size its kind shows with.
    const QRect frame(window->pos(), frames.last().size());
    window->move(cascaded(frame, frames, window->screen()->availableGeometry(), pixelsfromtwips(360)).topLeft());
}

} // namespace

generalmessage *openmessagewindow(const StoredMessage &message)
{
    notemessageid(message.messageid);
    const QList<generalmessage *> open = openmessagewindows();
    auto *window = new generalmessage(&form<messagewindowholder>());
    placenear(window);
    cascadeoveropen(window, open);
    window->messagedate->setText(trimblanks(datetext(message.messagedate)));
    window->messagetime->setText(trimblanks(timetext(message.messagetime)));
    window->messagetext->setPlainText(fromcrlf(trimblanks(message.messagetext)));
    window->messageid->setText(QString::number(message.messageid));
    window->customerid->setText(QString::number(message.customerid));
    window->messagetype->setText(QString::number(int(message.messagetype)));
    window->setshowsseen(message.messageflag);
    // A customer's reminder can open its record.
    const int kind = isreminder(message.messagetype) ? customerkindof(message.messagetype) : 0;
    if (kind != 0) {
        window->Command3->setText(kind == customerkind::prospect ? QStringLiteral("View Prospect")
                                                                 : QStringLiteral("View Customer"));
        window->Command3->show();
    }
    // Shown filled: the end of the run may come while it is shown (the display lost), and it puts back
    // the reminder the window holds.
    window->show();
    return window;
}

QList<generalmessage *> openmessagewindows()
{
    QList<generalmessage *> windows;
    if (QWidget *holder = loadedform<messagewindowholder>())
        for (generalmessage *window : holder->findChildren<generalmessage *>(Qt::FindDirectChildrenOnly))
            if (!window->isclosed())
                windows << window;
    return windows;
}

} // namespace keldo
