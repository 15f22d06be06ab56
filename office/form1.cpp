#include "office/form1.h"

#include "addressbook/addressbook.h"
#include "core/printing/printer.h"
#include "core/storage/clock.h"
#include "core/storage/database.h"
#include "core/storage/preferences.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "core/ui/wayout.h"
#include "core/ui/windowservices.h"
#include "correspondence/followupletters.h"
#include "correspondence/wordprocessor/frmmain.h"
#include "listings/listings.h"
#include "office/instructions.h"
#include "office/paymentcalculator.h"
#include "office/preferenceswindow.h"
#include "prospects/prospect.h"
#include "scheduling/generalmessage.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagecheck.h"
#include "scheduling/messagestore.h"
#include "scheduling/planner.h"
#include "sold/graph.h"
#include "sold/sold.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSessionManager>
#include <QSettings>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QUrl>
#include <QVBoxLayout>

namespace keldo {

namespace {

// A roof line over a low skyline: the program's banner, drawn rather than shipped.
QPixmap banner(int width, int height, bool mirrored)
{
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(24, 62, 120));
    sky.setColorAt(1, QColor(120, 170, 220));
    painter.fillRect(pixmap.rect(), sky);
    if (mirrored) {
        painter.translate(width, 0);
        painter.scale(-1, 1);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(235, 235, 225));
    const double w = width;
    const double h = height;
    QPainterPath house;
    house.moveTo(w * 0.15, h * 0.95);
    house.lineTo(w * 0.15, h * 0.55);
    house.lineTo(w * 0.40, h * 0.25);
    house.lineTo(w * 0.65, h * 0.55);
    house.lineTo(w * 0.65, h * 0.95);
    house.closeSubpath();
    painter.drawPath(house);
    painter.setBrush(QColor(150, 40, 40));
    painter.drawRect(QRectF(w * 0.35, h * 0.70, w * 0.10, h * 0.25));
    painter.setBrush(QColor(60, 100, 60));
    painter.drawEllipse(QRectF(w * 0.70, h * 0.55, w * 0.22, h * 0.40));
    return pixmap;
}

// A button whose caption wraps onto a second line when it is too long for one, as the captions
// of the main window's narrow buttons do.
class WrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
    }
};

QPushButton *newbutton(QWidget *parent, const char *name, const char *caption)
{
    auto *button = new WrapButton(QLatin1String(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(pixelsfromtwips(1575), pixelsfromtwips(735));
    return button;
}

void bringform1forward()
{
    if (Form1 *window = loadedform<Form1>()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

// The services through which other windows reach the main window and the record windows.
void installwindowservices()
{
    setmainwindowforwarder(bringform1forward);
    setrecordopener(customerkind::listing, &RecordWindow::openrecordbyid<listings>);
    setrecordopener(customerkind::sold, &RecordWindow::openrecordbyid<keldo::sold>);
    setrecordopener(customerkind::prospect, &RecordWindow::openrecordbyid<prospect>);
}

QAction *newaction(QMenu *menu, const char *name, const char *caption)
{
    QAction *action = menu->addAction(QLatin1String(caption));
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

Form1::Form1()
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("Form1"));
    fitonscreenwhenshown(this);
    setWindowTitle(QStringLiteral("KELDO: Brovik"));
    installwindowservices();

    // Other parts of the program, wired as they arrive (one line each).
    armMTimer1 = [this] {
        if (MTimer1) {
            MTimer1->setproperty(QStringLiteral("Enabled"), com::Variant::boolean(true));
            MTimer1->setproperty(QStringLiteral("Interval"), com::Variant::int16(1));
        }
    };
    checkmessages = [] { keldo::checkmessages(); };
    printfollowupletters = [] { runfollowupletters(); };
    openmessagewindow = [](const StoredMessage &message) { keldo::openmessagewindow(message); };
    viewdocument = [](const QString &path) { openinstructions(path); };

    // MTimer1 as the saved design holds it: stopped and one-shot, one event a minute after each enabling.
    com::MemoryPropertyBag design{{QStringLiteral("interval"), com::Variant::int16(1)},
                                  {QStringLiteral("enabled"), com::Variant::boolean(false)},
                                  {QStringLiteral("timerloop"), com::Variant::boolean(false)}};
    MTimer1 = ControlHost::create(QStringLiteral("Quorin_Timers.MTimer"), &design, &m_timererror);
    if (MTimer1)
        MTimer1->onevent(QStringLiteral("Timer"), [this] { MTimer1_Timer(); });

    const QSettings settings(
        QDir(state().programfolder).filePath(QStringLiteral("data/") + QLatin1String(programsettingsfile)),
        QSettings::IniFormat);
    m_webaddress = trimblanks(settings.value(QStringLiteral("Program/WebAddress")).toString());

    auto *central = new QWidget(this);
    setCentralWidget(central);

    Image1 = new QLabel(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(banner(pixelsfromtwips(2400), pixelsfromtwips(1500), false));
    Image2 = new QLabel(central);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(banner(pixelsfromtwips(2400), pixelsfromtwips(1500), true));

    Label2 = new QLabel(QStringLiteral("Brovik"), central);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    QFont title(QStringLiteral("Arial"), 28);
    title.setBold(true);
    Label2->setFont(title);

    Label4 = new QLabel(m_webaddress, central);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    QFont link = Label4->font();
    link.setUnderline(true);
    Label4->setFont(link);
    Label4->setStyleSheet(QStringLiteral("color: #0000c0;"));
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->installEventFilter(this);

    auto *top = new QGridLayout;
    top->addWidget(Image1, 0, 0, 2, 1);
    top->addWidget(Label2, 0, 1);
    top->addWidget(Label4, 1, 1);
    top->addWidget(Image2, 0, 2, 2, 1);
    top->setColumnStretch(1, 1);

    Command9 = newbutton(central, "Command9", "Current Listings");
    Command3 = newbutton(central, "Command3", "Prospects");
    Command7 = newbutton(central, "Command7", "Homes Sold");
    Command2 = newbutton(central, "Command2", "Daily Planner && To Do List");
    Command1 = newbutton(central, "Command1", "Address Book");
    Command5 = newbutton(central, "Command5", "Word Processor");
    Command4 = newbutton(central, "Command4", "Payment Calculator");
    Command6 = newbutton(central, "Command6", "Graphs");
    Command10 = newbutton(central, "Command10", "Preferences");
    Command11 = newbutton(central, "Command11", "Schedule Message");
    Command12 = newbutton(central, "Command12", "Show Today's Messages");
    Command13 = newbutton(central, "Command13", "Print Today's Messages");
    Command14 = newbutton(central, "Command14", "Print Scheduled Letters");
    Command8 = newbutton(central, "Command8", "EXIT");

    // Sixteen places, 4 by 4, in the order of the tab stops; row 4, columns 2 and 3 stay empty.
    QPushButton *places[4][4] = {{Command9, Command3, Command7, Command2},
                                 {Command1, Command5, Command4, Command6},
                                 {Command10, Command11, Command12, Command13},
                                 {Command14, nullptr, nullptr, Command8}};
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(pixelsfromtwips(2040 - 1575));
    grid->setVerticalSpacing(pixelsfromtwips(840 - 735));
    QWidget *previous = nullptr;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            QPushButton *button = places[row][column];
            if (!button) {
                grid->addItem(new QSpacerItem(pixelsfromtwips(1575), pixelsfromtwips(735)), row, column);
                continue;
            }
            grid->addWidget(button, row, column);
            if (previous)
                setTabOrder(previous, button);
            previous = button;
        }
    }

    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(pixelsfromtwips(120), pixelsfromtwips(120), pixelsfromtwips(120), pixelsfromtwips(120));
    layout->addLayout(top);
    // The buttons keep to the foot of the window, as in the classic arrangement, rather than leaving a band
    // of empty space below them.
    layout->addSpacing(pixelsfromtwips(300));
    layout->addStretch();
    layout->addLayout(grid);

    mfile = menuBar()->addMenu(QStringLiteral("&File"));
    mfile->setObjectName(QStringLiteral("mfile"));
    mviewinstr = newaction(mfile, "mviewinstr", "View &Instructions");
    mviewtutorial = newaction(mfile, "mviewtutorial", "View &Tutorial");
    m_changeprinter = newaction(mfile, "m_changeprinter", "Change Default &Printer");
    m_version = newaction(mfile, "m_version", "&Version && Build Date");

    const std::pair<QPushButton *, void (Form1::*)()> clicks[] = {
        {Command9, &Form1::Command9_Click},   {Command3, &Form1::Command3_Click},
        {Command7, &Form1::Command7_Click},   {Command2, &Form1::Command2_Click},
        {Command1, &Form1::Command1_Click},   {Command5, &Form1::Command5_Click},
        {Command4, &Form1::Command4_Click},   {Command6, &Form1::Command6_Click},
        {Command10, &Form1::Command10_Click}, {Command11, &Form1::Command11_Click},
        {Command12, &Form1::Command12_Click}, {Command13, &Form1::Command13_Click},
        {Command14, &Form1::Command14_Click}, {Command8, &Form1::Command8_Click}};
    for (const auto &[button, slot] : clicks)
        connect(button, &QPushButton::clicked, this, slot);
    connect(mviewinstr, &QAction::triggered, this, &Form1::mviewinstr_Click);
    connect(mviewtutorial, &QAction::triggered, this, &Form1::mviewtutorial_Click);
    connect(m_changeprinter, &QAction::triggered, this, &Form1::m_changeprinter_Click);
    connect(m_version, &QAction::triggered, this, &Form1::m_version_Click);

    guardaltletters();
    // However the run ends, typed work is written first.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &Form1::commitdata, Qt::DirectConnection);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Form1::keepworkunlesskept);

    resize(pixelsfromtwips(8055), pixelsfromtwips(7100));
}

void Form1::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (!MTimer1) {
        // The window cannot work without its timer: say why and end, rather than run without reminders.
        errorbox(QStringLiteral("The minute timer could not be created, so KELDO cannot start.\n\n") + m_timererror);
        endprogram(1);
        return;
    }
    // The due check opens the message list it needs; the load reads none of its own.
    armMTimer1();
    checkmessages();
}

// ---- buttons whose windows other folders build: wired there with one line each ----

void Form1::Command9_Click()
{
    listings &window = form<listings>();
    window.show();
    window.raise();
    window.activateWindow();
}

void Form1::Command3_Click()
{
    prospect &window = form<prospect>();
    window.show();
    window.raise();
    window.activateWindow();
}

void Form1::Command7_Click()
{
    keldo::sold &window = form<keldo::sold>();
    window.show();
    window.raise();
    window.activateWindow();
}

void Form1::Command2_Click()
{
    showplanner(clock::today()); // the page on screen is saved first
}

void Form1::Command1_Click()
{
    showaddressbook();
}

void Form1::Command5_Click()
{
    openwordprocessor();
}

void Form1::Command6_Click()
{
    showgraph();
}

void Form1::Command11_Click()
{
    schedulegeneralmessage(); // newmessagetype 4, customer id "0"
}

// ---- the office core's own buttons ----

void Form1::Command4_Click()
{
    paymentcalculator &window = form<paymentcalculator>();
    window.show();
    window.raise();
    window.activateWindow();
}

void Form1::Command10_Click()
{
    showpreferences();
}

std::optional<QVector<StoredMessage>> Form1::todaysmessages()
{
    QString error;
    std::optional<QVector<StoredMessage>> messages = keldo::todaysmessages(clock::today(), &error);
    if (!messages) {
        errorbox(readfailure(state().message_db, QStringLiteral("the messages"), error), this);
        return std::nullopt;
    }
    if (messages->isEmpty()) {
        messagebox(QStringLiteral("No Messages Scheduled Today"), this);
        return std::nullopt;
    }
    return messages;
}

void Form1::Command12_Click()
{
    armMTimer1();
    if (const std::optional<QVector<StoredMessage>> messages = todaysmessages())
        for (const StoredMessage &message : *messages)
            openmessagewindow(message);
}

void Form1::Command13_Click()
{
    const std::optional<QVector<StoredMessage>> messages = todaysmessages();
    if (!messages)
        return;
    Printer &p = printer();
    p.setfontbold(true);
    p.setfontunderline(true);
    p.setfontname(QStringLiteral("Arial"));
    p.setfontsize(10);
    p.print(QStringLiteral("Messages for ") + datetext(clock::today()));
    p.setfontbold(false);
    p.setfontunderline(false);
    p.emptyline();
    for (const StoredMessage &message : *messages) {
        p.setfontbold(true);
        p.print(trimblanks(timetext(message.messagetime)));
        p.setfontbold(false);
        p.printwrapped(trimblanks(message.messagetext));
        p.emptyline();
    }
    p.enddoc();
}

void Form1::Command14_Click()
{
    printfollowupletters();
}

void Form1::Command8_Click()
{
    endprogramifallowed();
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (endprogramifallowed())
        event->accept();
    else
        event->ignore();
}

// ---- the end of the run ----

bool Form1::mayend()
{
    const QScopedValueRollback ending(m_ending, true);
    const bool documentsleft = wordprocessormayend();
    // An end with nobody asked (a signal) that came while a question waited has kept what it could and
    // ended the run: nothing more is asked, and nothing is called off.
    if (state().programended)
        return true;
    if (!documentsleft)
        return false;
    return keepallonwayout([this](const QString &error, const QString &loss) {
        return dialogs().askyesno(this, QStringLiteral("Message"),
                                  error + QStringLiteral("\n\nEnd KELDO anyway and lose %1?").arg(loss));
    });
}

void Form1::keepwork()
{
    // Nobody is there to answer (a logout, a signal): what cannot be kept goes to the error output.
    QStringList failures = keepwhatcanbekept();
    failures << keepdocumentsunasked();
    for (const QString &failure : failures)
        qWarning().noquote() << failure;
}

void Form1::keepworkunlesskept()
{
    if (m_workkept)
        return;
    m_workkept = true;
    keepwork();
}

bool Form1::endprogramifallowed()
{
    if (!mayend())
        return false;
    m_workkept = true;
    endprogram(0);
    return true;
}

void Form1::endsession()
{
    keepwork();
    m_workkept = true;
    endprogram(0);
}

void Form1::commitdata(QSessionManager &manager)
{
    // Asked only when the session manager lets us; a No to the end cancels the logout.
    if (manager.allowsInteraction()) {
        if (!mayend())
            manager.cancel();
        manager.release();
    } else {
        keepwork();
    }
}

// ---- File menu ----

void Form1::mviewinstr_Click()
{
    viewdocument(state().programfolder + QStringLiteral("/data/KELDO_Documentation.rtf"));
}

void Form1::mviewtutorial_Click()
{
    viewdocument(state().programfolder + QStringLiteral("/data/KELDO_Tutorial.rtf"));
}

void Form1::m_changeprinter_Click()
{
    // The dialog starts on the program's printer; with no system printer it still offers a PDF file.
    QPrinter choice(QPrinter::HighResolution);
    startonprogramprinter(choice);
    if (!dialogs().printersetup(this, &choice))
        return;
    if (std::unique_ptr<PrintBackend> chosen = backendfromprinter(choice)) {
        setprinterbackend(std::move(chosen));
        rememberprinter(choice);
    }
}

void Form1::m_version_Click()
{
    dialogs().message(this, QStringLiteral("KELDO"), QStringLiteral("KELDO 1.0 Build Date 11/23/05"));
}

void Form1::Label4_Click()
{
    // Only a web page: the setting must not become a way to start programs or open files.
    const QUrl url(m_webaddress, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    QDesktopServices::openUrl(url);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // A quit asked of the application (the session's end) ends the run as EXIT does, without closing the
    // other windows one by one.
    if (watched == qApp && event->type() == QEvent::Quit) {
        endsession();
        return true;
    }
    if (watched == Label4 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label4_Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- the minute tick ----

void Form1::MTimer1_Timer()
{
    // Re-armed first, so the next tick follows a minute later whatever the check and the question do.
    armMTimer1();
    // While an end asks about the work, the reminders it put back stay off screen and unseen; the
    // check and the day's question wait for a tick after the answer.
    if (m_ending)
        return;
    checkmessages();
    SharedState &s = state();
    // Long work holding a transaction (an import) lets the tick in; the day's question waits for a
    // later tick, so the letters' contact stamps never ride on that work's outcome.
    if (s.prefs.lastdate < clock::today() && !Transaction::anyopen()) {
        // The stamp comes before the question, so it is asked at most once a day, whatever the answer.
        QString error;
        if (!savepreferences(&error)) {
            s.prefs.lastdate = clock::today();
            errorbox(error, this);
        }
        // A pass already printing (its progress lets the tick in) is not started again.
        if (!followupletters::running() && confirmbox(QStringLiteral("Print Follow Up Letters?"), this))
            printfollowupletters();
    }
}

Form1 &showform1()
{
    Form1 &window = form<Form1>();
    window.load();
    if (state().programended)
        return window;
    window.show();
    window.raise();
    window.activateWindow();
    return window;
}

} // namespace keldo
