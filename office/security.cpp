/*
 * Runs the start-up sequence and the password prompt. startup stores the program folder and gets
 * the security window; the window's constructor calls load, which calls opendatabases.
 * opendatabases resets the record flags, checks the data folder, opens the seven databases in
 * table order, reads the preferences, fills the label table and restores the printer. On success
 * the window either passes straight to the main window or shows itself for the password. On
 * failure startup shows the saved reason and ends the program with status 1. The printer probe is
 * put off by an event filter until the main window first paints.
 */
#include "office/security.h"

#include "core/printing/printer.h"
#include "core/storage/password.h"
#include "core/storage/preferences.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace keldo {

namespace {

// The member pointer names which SharedState Database to open, so one loop can open them all.
struct DatabaseFile {
    Database SharedState::*handle;
    const char *path;
    const char *table;
};

// The order is part of start-up: a failure stops it after the databases before.
const DatabaseFile databasefiles[] = {
    {&SharedState::pref_db, "data/database.mdb", "preference_table"},
    {&SharedState::listings_db, "data/listings.mdb", "table"},
    {&SharedState::address_db, "data/address.mdb", "table"},
    {&SharedState::prospect_db, "data/prospect.mdb", "table"},
    {&SharedState::sold_db, "data/sold.mdb", "table"},
    {&SharedState::zipcode_db, "data/zipcodes.mdb", "table"},
    {&SharedState::message_db, "data/messagedata.mdb", "table"},
};

void filllabeltable(SharedState &s)
{
    // Label positions 1 to 30 are filled row by row, three across. For example, k=1..3 give row 1,
    // columns 1..3; k=4 gives row 2, column 1; k=30 gives row 10, column 3. Index 0 is not
    // written.
    int k = 0;
    for (int row = 1; row <= 10; ++row) {
        for (int column = 1; column <= 3; ++column) {
            ++k;
            s.labelcol[k] = static_cast<quint8>(column);
            s.labelrow[k] = static_cast<quint8>(row);
        }
    }
}

quint8 probeprinter()
{
    return QPrinterInfo::availablePrinters().isEmpty() ? 0 : 1;
}

// Asking the print system for its printers loads its plugin and may wait on its server, a good part
// of start-up; nothing needs the answer before the main window is on screen, so the probe waits for
// the window's first paint.
class ProbeAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter removes itself at the first paint, so later paints do not probe again. The
        // zero-delay timer runs the probe after this paint is handled, not inside it.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                state().printerok = probeprinter();
                deleteLater();
            });
        }
        // Returning false lets the paint go on normally.
        return false;
    }
};

} // namespace

void probeprinterafterfirstpaint(QWidget &window)
{
    // The filter is parented to the window, so it is destroyed with the window if no paint ever
    // comes.
    window.installEventFilter(new ProbeAfterFirstPaint(&window));
}

bool opendatabases(QString *error)
{
    SharedState &s = state();
    // The flags are reset before anything opens.
    s.listings_firstload = s.prospect_firstload = s.address_firstload = s.sold_firstload = true;
    s.listings_newrecord = s.prospect_newrecord = s.sold_newrecord = false;

    const QDir folder(s.programfolder);
    if (!checkdatafolder(folder.filePath(QStringLiteral("data")), error))
        return false;
    for (const DatabaseFile &file : databasefiles) {
        // The first database that fails stops the sequence; the ones before it stay open.
        if (!(s.*file.handle).open(folder.filePath(QLatin1String(file.path)), QLatin1String(file.table), error))
            return false;
    }
    if (!loadpreferences(error))
        return false;
    // The label table and the printer are set up only after every database and the preferences
    // were read.
    filllabeltable(s);
    restoreprinter();
    return true;
}

security::security()
{
    // Closing this window does not quit through Qt's last-window rule; closeEvent ends the program
    // instead.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Enter Password"));
    setObjectName(QStringLiteral("security"));

    password = new QLineEdit(this);
    password->setObjectName(QStringLiteral("password"));
    maskpassword(password);
    Command1 = namedbutton(this, QStringLiteral("Command1"), QStringLiteral("&Continue"));
    Command2 = namedbutton(this, QStringLiteral("Command2"), QStringLiteral("E&XIT"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(password);
    layout->addLayout(buttons);
    settaborder({password, Command1, Command2});
    resize(320, 100);

    connect(Command1, &QPushButton::clicked, this, &security::Command1_Click);
    // Pressing Enter in the password box does the same as Continue.
    connect(password, &QLineEdit::returnPressed, this, &security::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &security::Command2_Click);

    load();
}

void security::load()
{
    // The result and the reason are kept for startup to read; nothing is shown here.
    started_ = opendatabases(&error_);
    if (!started_)
        return;
    // With protection off, the prompt never appears.
    if (!state().prefs.p_passwordprotect) {
        showmainwindow();
        hide();
        return;
    }
    show();
    password->setFocus();
}

void security::Command1_Click()
{
    // A wrong password clears the box for another try; there is no limit on tries.
    if (checkpassword(state().prefs.p_password, password->text())) {
        showmainwindow();
        hide();
        return;
    }
    dialogs().message(this, QStringLiteral("Message"), QStringLiteral("Incorrect Password"));
    password->clear();
    password->setFocus();
}

void security::Command2_Click()
{
    endprogram(0);
}

void security::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Closing the prompt ends the program with status 0, like Exit.
    endprogram(0);
}

void security::showmainwindow()
{
    // The qualified name calls the free function, not this member, so the call does not recurse.
    keldo::showmainwindow();
}

bool startup(const QString &programFolder)
{
    state().programfolder = programFolder;
    security &window = form<security>();
    // The window's constructor has already run the start-up sequence; only its result is read
    // here.
    if (!window.started()) {
        dialogs().message(nullptr, QStringLiteral("Error"), window.startuperror());
        endprogram(1);
        return false;
    }
    return true;
}

} // namespace keldo
