#include "core/printing/printer.h"
#include "core/storage/filehold.h"
#include "core/storage/sharedstate.h"
#include "core/storage/testseams.h"
#include "lockrefusal.h"
#include "nonfiles.h"
#include "office/controlhost.h"
#include "office/security.h"
#include "office/startup.h"
#include "ordinaryuser.h"
#include "programfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace keldo;
using namespace std::chrono_literals;

namespace {

// Whether the process has a handler of its own for the signal (SigCgt in its status).
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// Whether someone holds the data folder's lock file now.
bool lockheld(const test::ProgramFolder &folder)
{
    FileHold probe;
    return probe.take(folder.datapath("keldo.lock")) == FileHold::Take::elsewhere;
}

// Whether the process has the file open.
bool hasopen(qint64 pid, const QString &path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(descriptors.filePath(fd)).symLinkTarget() == file)
            return true;
    }
    return false;
}

// The kind of what is at the path, links not followed; 0 when nothing is there.
mode_t kindat(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

int databasesopen()
{
    int open = 0;
    for (const Database SharedState::*db :
         {&SharedState::pref_db, &SharedState::listings_db, &SharedState::address_db, &SharedState::prospect_db,
          &SharedState::sold_db, &SharedState::zipcode_db, &SharedState::message_db})
        open += (state().*db).isopen() ? 1 : 0;
    return open;
}

// Run with KELDO_CHILD_START set to a program folder, this executable is a KELDO of its own: it runs
// startprogram as the program's main does, with its boxes written to its output rather than shown.
// Once its main loop runs it writes "running" and ends as EXIT ends it (with KELDO_CHILD_STAY set, it
// goes on until it is ended); last it writes how many databases it opened. With KELDO_CHILD_PAUSE set
// it writes "paused" between the open of its lock file and the lock, and goes on at a line on its input.
int runchildprogram(const QString &folder, bool stay)
{
    auto scripted = std::make_unique<test::ScriptedDialogs>();
    const test::ScriptedDialogs &shown = *scripted;
    setdialogs(std::move(scripted));
    setcomponentfolder(QStringLiteral(KELDO_BUILT_PROGRAM_DIR));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QTimer::singleShot(0, [stay] {
        std::puts("running");
        std::fflush(stdout);
        if (!stay)
            endprogram(0);
    });
    const int status = startprogram(folder);
    for (const QString &text : shown.texts())
        std::puts(qPrintable(text));
    std::printf("%d databases open\n", databasesopen());
    return status;
}

struct ChildRun {
    int status = -1; // -1: crashed
    QStringList output;
};

void pausebeforelock()
{
    setholdhook([](const QString &path, int) {
        if (!path.endsWith(QLatin1String("/keldo.lock")))
            return 0;
        std::puts("paused");
        std::fflush(stdout);
        for (int c = 0; c != '\n' && c != EOF;)
            c = std::getchar();
        return 0;
    });
}

void startchild(QProcess &child, const QString &folder, bool stay = false, bool pause = false)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELDO_CHILD_START"), folder);
    if (stay)
        environment.insert(QStringLiteral("KELDO_CHILD_STAY"), QStringLiteral("1"));
    if (pause)
        environment.insert(QStringLiteral("KELDO_CHILD_PAUSE"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    child.start(QCoreApplication::applicationFilePath(), {});
}

// The next line the child writes; empty when it ended without one.
QByteArray nextline(QProcess &child)
{
    while (child.state() != QProcess::NotRunning && !child.canReadLine())
        child.waitForReadyRead(10);
    return child.readLine();
}

ChildRun runchild(const QString &folder)
{
    QProcess child;
    startchild(child, folder);
    ChildRun run;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = child.exitCode();
    run.output = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void protectionoffshowsthemainwindow();
    void protectiononwaitsforthepassword_data();
    void protectiononwaitsforthepassword();
    void wrongpasswordallowsanothertry();
    void missingdatabasestopsstartup();
    void unwritabledatastopsstartup_data();
    void unwritabledatastopsstartup();
    void labeltable_data();
    void labeltable();
    void chosenprinterisrestored_data();
    void chosenprinterisrestored();
    void endsignalendsstartup_data();
    void endsignalendsstartup();
    void onerunperdatafolder();
    void startsatonce();
    void nolockfilestopsstartup_data();
    void nolockfilestopsstartup();
    void pausebeforelockletsonerun();

private:
    static bool mainwindowshown()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "Form1" && w->isVisible())
                return true;
        }
        return false;
    }
    static void protect(test::ProgramFolder &folder, const QString &stored)
    {
        folder.sql("database.mdb", "UPDATE preference_table SET p_passwordprotect = 1, p_password = ?", {stored});
    }
};

void TestStartup::protectionoffshowsthemainwindow()
{
    test::ProgramFolder folder(false);
    QVERIFY(startup(folder.path()));
    QVERIFY(mainwindowshown());
    QVERIFY(!form<security>().isVisible());
    QVERIFY(state().listings_firstload && state().sold_firstload);
    QVERIFY(!state().listings_newrecord);
}

void TestStartup::protectiononwaitsforthepassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::newRow("same text") << "Open Sesame"
                               << "Open Sesame";
    QTest::newRow("other case and blanks") << "Open Sesame"
                                           << "  open SESAME ";
    QTest::newRow("empty stored, blanks typed") << ""
                                                << "   ";
}

void TestStartup::protectiononwaitsforthepassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    test::ProgramFolder folder(false);
    protect(folder, stored);
    QVERIFY(startup(folder.path()));
    security &window = form<security>();
    QVERIFY(window.isVisible());
    QVERIFY(!mainwindowshown());
    QCOMPARE(window.windowTitle(), QString("Enter Password"));
    window.password->setText(typed);
    QTest::keyClick(window.password, Qt::Key_Return);
    QVERIFY(mainwindowshown());
    QVERIFY(!window.isVisible());
    QVERIFY(folder.dialogs().calls.isEmpty());
}

void TestStartup::wrongpasswordallowsanothertry()
{
    test::ProgramFolder folder(false);
    protect(folder, "tulip");
    QVERIFY(startup(folder.path()));
    security &window = form<security>();
    for (int attempt = 0; attempt < 3; ++attempt) {
        window.password->setText("rose");
        window.Command1->click();
        QVERIFY(window.password->text().isEmpty());
        QVERIFY(!mainwindowshown());
    }
    QCOMPARE(folder.dialogs().texts(), QStringList(3, "Message: Incorrect Password"));
    window.password->setText("TULIP");
    window.Command1->click();
    QVERIFY(mainwindowshown());
}

void TestStartup::missingdatabasestopsstartup()
{
    test::ProgramFolder folder(false);
    QVERIFY(QFile::remove(folder.datapath("messagedata.mdb")));
    QVERIFY(!startup(folder.path()));
    QVERIFY(state().programended);
    QCOMPARE(state().exitcode, 1);
    for (const Database *db : {&state().pref_db, &state().listings_db, &state().address_db, &state().prospect_db,
                               &state().sold_db, &state().zipcode_db})
        QVERIFY(db->isopen());
    QVERIFY(!state().message_db.isopen());
    QVERIFY(!QFile::exists(folder.datapath("messagedata.mdb")));
    QCOMPARE(folder.dialogs().calls.size(), 1);
    QCOMPARE(folder.dialogs().calls.first().title, QString("Error"));
    QVERIFY(folder.dialogs().calls.first().text.contains("messagedata.mdb"));
    QVERIFY(!mainwindowshown());
}

// What cannot be written is found at start-up, named, and said to be read-only; what cannot even be
// read is said to be so, with the system's reason; a folder where a database belongs is reported as such.
void TestStartup::unwritabledatastopsstartup_data()
{
    QTest::addColumn<QString>("what");  // under data/
    QTest::addColumn<QString>("fault"); // "another's <mode>": another user's, met by an ordinary user
    QTest::addColumn<QString>("says");
    QTest::newRow("read-only database") << "listings.mdb"
                                        << "readonly"
                                        << "listings.mdb: the file is read-only";
    QTest::newRow("another user's database") << "listings.mdb"
                                             << "another's 0644"
                                             << "listings.mdb: the file is read-only";
    QTest::newRow("another user's unreadable messages database")
        << "messagedata.mdb"
        << "another's 0000"
        << "messagedata.mdb: the file cannot be read: Permission denied.";
    QTest::newRow("another user's unreadable preferences database")
        << "database.mdb"
        << "another's 0000"
        << "database.mdb: the file cannot be read: Permission denied.";
    QTest::newRow("read-only data folder") << ""
                                           << "readonly"
                                           << "data: the data folder is read-only";
    QTest::newRow("another user's data folder that cannot be entered")
        << ""
        << "another's 0000"
        << "data: the data folder cannot be opened: Permission denied.";
    // The link is there: the system only refuses to look where it leads.
    QTest::newRow("data folder a link into another user's folder that cannot be entered")
        << ""
        << "link into another's 0000"
        << "data: the data folder cannot be opened: Permission denied.";
    QTest::newRow("folder in place of a database") << "messagedata.mdb"
                                                   << "folder"
                                                   << "messagedata.mdb: it is a folder, not a database file";
    // There, but neither waited on nor read for ever.
    QTest::newRow("pipe in place of a database") << "sold.mdb"
                                                 << "pipe"
                                                 << "sold.mdb: it is not a database file but a device, pipe or socket.";
    QTest::newRow("link to a device in place of a database")
        << "address.mdb"
        << "link to /dev/zero"
        << "address.mdb: it is not a database file but a device, pipe or socket.";
}

void TestStartup::unwritabledatastopsstartup()
{
    QFETCH(QString, what);
    QFETCH(QString, fault);
    QFETCH(QString, says);
    test::ProgramFolder folder(false);
    const QString path = what.isEmpty() ? folder.path() + "/data" : folder.datapath(what);
    const QFileDevice::Permissions before = QFile::permissions(path);
    const bool readonly = fault == "readonly";
    const bool another = fault.startsWith("another's ");
    const bool linked = fault.startsWith("link into another's ");
    const QString elsewhere = folder.path() + "/elsewhere";
    std::optional<test::OrdinaryUser> user;
    if (linked) {
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::rename(path, elsewhere + "/data"));
        QVERIFY(QFile::link(elsewhere + "/data", path));
        user.emplace(folder.path());
        user->leaveasanother(elsewhere, fault.section(u' ', -1).toUInt(nullptr, 8));
    } else if (readonly) {
        QVERIFY(QFile::setPermissions(path, before
                                                & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser
                                                    | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    } else if (another) {
        user.emplace(folder.path());
        user->leaveasanother(path, fault.section(u' ', 1).toUInt(nullptr, 8));
    } else {
        QVERIFY(QFile::remove(path));
        QVERIFY(test::makenonfile(path, fault));
    }
    const bool started = startup(folder.path());
    user.reset();
    if (readonly || another) // not through a link: that would change the device
        QFile::setPermissions(path, before);
    if (linked)
        QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!started);
    QVERIFY(state().programended);
    QCOMPARE(folder.dialogs().calls.size(), 1);
    QCOMPARE(folder.dialogs().calls.first().title, QString("Error"));
    QVERIFY2(folder.dialogs().calls.first().text.contains(says), qPrintable(folder.dialogs().calls.first().text));
    QVERIFY(!mainwindowshown());
}

void TestStartup::labeltable_data()
{
    QTest::addColumn<int>("label");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("first") << 1 << 1 << 1;
    QTest::newRow("end of first row") << 3 << 3 << 1;
    QTest::newRow("second row") << 4 << 1 << 2;
    QTest::newRow("last") << 30 << 3 << 10;
}

void TestStartup::labeltable()
{
    QFETCH(int, label);
    QFETCH(int, column);
    QFETCH(int, row);
    test::ProgramFolder folder;
    QCOMPARE(int(state().labelcol[label]), column);
    QCOMPARE(int(state().labelrow[label]), row);
}

// The printer chosen in an earlier run is the printer again, without overwriting that run's printout;
// a choice whose folder is gone leaves the printer start-up found.
void TestStartup::chosenprinterisrestored_data()
{
    QTest::addColumn<QString>("remembered"); // under the program folder
    QTest::addColumn<bool>("restored");
    QTest::newRow("pdf file of the last run") << "printout.pdf" << true;
    QTest::newRow("pdf folder gone") << "gone/printout.pdf" << false;
}

void TestStartup::chosenprinterisrestored()
{
    QFETCH(QString, remembered);
    QFETCH(bool, restored);
    test::ProgramFolder folder(false);
    const QString earlier = folder.path() + "/" + remembered;
    QFile file(earlier);
    if (restored)
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("last run") == 8);
    file.close();
    QPrinter chosen;
    chosen.setOutputFormat(QPrinter::PdfFormat);
    chosen.setOutputFileName(earlier);
    rememberprinter(chosen);
    setprinterbackend(noprinterbackend());

    QVERIFY(startup(folder.path()));
    if (!restored) {
        QVERIFY(!printer().backend().available());
        return;
    }
    QCOMPARE(printer().backend().description(), "PDF file " + earlier);
    printer().print("this run");
    QVERIFY(printer().enddoc());
    QCOMPARE(pdfbackendlastfile(printer().backend()), folder.path() + "/printout (2).pdf");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("last run"));
}

void TestStartup::endsignalendsstartup_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("signal");
    QTest::newRow("missing database, SIGTERM") << "missing database" << SIGTERM;
    QTest::newRow("missing database, SIGHUP") << "missing database" << SIGHUP;
    QTest::newRow("password window, SIGINT") << "password window" << SIGINT;
    QTest::newRow("password window, SIGTERM") << "password window" << SIGTERM;
}

// With a start-up box waiting for an answer nothing typed is there to keep: an end signal ends the
// program at once, with the status of a program ended by that signal.
void TestStartup::endsignalendsstartup()
{
    QFETCH(QString, box);
    QFETCH(int, signal);
    test::ProgramFolder folder(false);
    if (box == "missing database")
        QVERIFY(QFile::remove(folder.datapath("messagedata.mdb")));
    else
        protect(folder, "tulip");
    QVERIFY(test::placeprogram(folder.path()));

    QProcess program;
    program.setProgram(folder.path() + "/keldo");
    // A program the test fails to end does not outlive it.
    program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    program.start();
    QVERIFY(program.waitForStarted(-1));
    // Sent once the program has its own handler: before, the signal's default action would end it.
    while (!catches(program.processId(), signal))
        QVERIFY2(!program.waitForFinished(10), "the program ended by itself");
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(-1));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + signal);
}

// One KELDO per data folder: a second start on it is refused before it opens anything, and the one
// running goes on. A lock file copied along with the folder, or left by a program killed outright,
// holds no start back; the lock file stays in the folder.
void TestStartup::onerunperdatafolder()
{
    test::ProgramFolder folder(false);
    const QString lock = folder.datapath("keldo.lock");
    QVERIFY(test::placeprogram(folder.path(), true));
    QProcess first;
    first.setProgram(folder.path() + "/keldo");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", folder.path()); // not the tester's settings
    first.setProcessEnvironment(environment);
    first.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    first.start();
    QVERIFY(first.waitForStarted(-1));
    const qint64 pid = first.processId();
    // The last database start-up opens: the lock must be held by then.
    while (!hasopen(pid, folder.datapath("messagedata.mdb")))
        QVERIFY2(!first.waitForFinished(10), "the program ended by itself");
    QVERIFY(hasopen(pid, lock));
    QVERIFY(lockheld(folder));

    const ChildRun second = runchild(folder.path());
    QCOMPARE(second.status, 1);
    QCOMPARE(second.output, QStringList({"Error: KELDO is already running with the data folder " + folder.path()
                                             + "/data. Close it first.",
                                         "0 databases open"}));
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(lockheld(folder));

    test::ProgramFolder copy(false);
    QVERIFY(QFile::copy(lock, copy.datapath("keldo.lock")));
    const ChildRun ofcopy = runchild(copy.path());
    QCOMPARE(ofcopy.output, QStringList({"running", "7 databases open"}));
    QCOMPARE(ofcopy.status, 0);
    QVERIFY(QFile::exists(copy.datapath("keldo.lock")));
    QCOMPARE(first.state(), QProcess::Running);

    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    QVERIFY(first.waitForFinished(-1));
    QVERIFY(QFile::exists(lock));
    const ChildRun after = runchild(folder.path());
    QCOMPARE(after.output, QStringList({"running", "7 databases open"}));
    QCOMPARE(after.status, 0);
    QCOMPARE(kindat(lock), S_IFREG);
    QVERIFY(!lockheld(folder));
}

// Programs started at the same moment on one folder, with a lock file in it that nobody holds (a copy
// of a running program's): one of them runs, every other one is refused.
void TestStartup::startsatonce()
{
    test::ProgramFolder folder(false);
    QTemporaryDir elsewhere;
    QLockFile running(elsewhere.filePath("keldo.lock"));
    QVERIFY(running.tryLock(0));
    QVERIFY(QFile::copy(elsewhere.filePath("keldo.lock"), folder.datapath("keldo.lock")));

    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < 4; ++i) {
        programs.push_back(std::make_unique<QProcess>());
        startchild(*programs.back(), folder.path(), true);
    }
    QProcess *runner = nullptr;
    int refused = 0;
    for (const auto &program : programs) {
        const QByteArray said = nextline(*program);
        if (said == "running\n") {
            QVERIFY2(!runner, "two programs run on one data folder");
            runner = program.get();
            continue;
        }
        QVERIFY(program->waitForFinished(-1));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 1);
        QVERIFY2(said.startsWith("Error: KELDO is already running"), said.constData());
        ++refused;
    }
    QVERIFY(runner);
    QCOMPARE(refused, 3);
    QVERIFY(hasopen(runner->processId(), folder.datapath("keldo.lock")));
    QCOMPARE(::kill(static_cast<pid_t>(runner->processId()), SIGTERM), 0);
    QVERIFY(runner->waitForFinished(-1));
    QCOMPARE(runner->exitCode(), 0);
    QVERIFY(!lockheld(folder));
}

// Where the lock file cannot be made or locked, start-up stops with the reason at once, before it
// opens a database, and leaves what is at the lock path as it was. A file system that does not lock
// files cannot tell that no other KELDO runs on the folder, so it is refused too.
void TestStartup::nolockfilestopsstartup_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says"); // after the data folder's name
    QTest::newRow("read-only data folder") << "readonly"
                                           << ": the data folder is read-only, so nothing could be saved in it.";
    // Neither waited on nor read for ever.
    const QString notmade = QStringLiteral(": the lock file keldo.lock cannot be made in it. ");
    QTest::newRow("folder in place of the lock file") << "folder" << notmade + "It is a folder, not a file.";
    QTest::newRow("pipe in place of the lock file") << "pipe" << notmade + "It is not a file but a pipe.";
    QTest::newRow("link to a pipe in place of the lock file")
        << "link to a pipe" << notmade + "It is a link, not a file.";
    QTest::newRow("link to /dev/zero in place of the lock file")
        << "link to /dev/zero" << notmade + "It is a link, not a file.";
    QTest::newRow("file system that does not lock files")
        << "nolocks"
        << ": the file system it is on does not let KELDO lock the file keldo.lock in it, so KELDO cannot make sure "
           "that no other KELDO is running with this data folder. KELDO does not start on it.\n\nNo locks available.";
    // As on NFS: the lock file another user left, which this user may only read.
    QTest::newRow("lock file of another user, on a file system that locks only files open for writing")
        << "readonlylock"
        << ": KELDO cannot write the lock file keldo.lock in it, and the file system it is on lets KELDO lock only a "
           "file that it can write, so KELDO cannot make sure that no other KELDO is running with this data folder. "
           "KELDO does not start on it. Its owner, %1, or an administrator can make it writable.\n\nBad file "
           "descriptor.";
}

void TestStartup::nolockfilestopsstartup()
{
    QFETCH(QString, fault);
    QFETCH(QString, says);
    test::ProgramFolder folder(false);
    const QString data = folder.path() + "/data";
    const QString lock = folder.datapath("keldo.lock");
    const QFileDevice::Permissions before = QFile::permissions(data);
    const auto restore = qScopeGuard([&] { QFile::setPermissions(data, before); });
    std::optional<test::LocksRefused> nolocks;
    std::optional<test::OrdinaryUser> user;
    if (fault == "readonly") {
        QVERIFY(QFile::setPermissions(data, before
                                                & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser
                                                    | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    } else if (fault == "nolocks") {
        QVERIFY(QFile(lock).open(QIODevice::WriteOnly)); // as a run before left it
        nolocks.emplace("keldo.lock");
    } else if (fault == "readonlylock") {
        QVERIFY(QFile(lock).open(QIODevice::WriteOnly));
        user.emplace(folder.path());
        user->leaveasanother(lock, 0644);
        nolocks.emplace("keldo.lock", test::LocksRefused::Refusal::readonlyfile);
        says = says.arg(QFileInfo(lock).owner());
    } else {
        QVERIFY(test::makenonfile(lock, fault));
    }
    const mode_t there = kindat(lock);
    QTimer mainloop; // a start that went on would otherwise run until it is closed
    mainloop.setSingleShot(true);
    connect(&mainloop, &QTimer::timeout, [] { endprogram(99); });
    mainloop.start(0);
    const int status = startprogram(folder.path());
    QCOMPARE(status, 1);
    QCOMPARE(folder.dialogs().texts(), QStringList("Error: Cannot open " + data + says));
    QCOMPARE(databasesopen(), 0);
    QVERIFY(!mainwindowshown());
    QCOMPARE(kindat(lock), there);
}

// A start that has opened the lock file and not yet locked it holds nothing: another start meanwhile
// runs, and the first is refused once it tries the lock. The file is never removed, so no start can
// take it from another by making a new one.
void TestStartup::pausebeforelockletsonerun()
{
    test::ProgramFolder folder(false);
    QProcess paused;
    startchild(paused, folder.path(), true, true);
    QCOMPARE(nextline(paused), QByteArray("paused\n"));
    QCOMPARE(kindat(folder.datapath("keldo.lock")), S_IFREG);

    QProcess other;
    startchild(other, folder.path(), true);
    QCOMPARE(nextline(other), QByteArray("running\n"));
    paused.write("\n");
    const QByteArray said = nextline(paused);
    QVERIFY2(said != "running\n", "two programs run on one data folder");
    QCOMPARE(QString::fromLocal8Bit(said),
             "Error: KELDO is already running with the data folder " + folder.path() + "/data. Close it first.\n");
    QCOMPARE(nextline(paused), QByteArray("0 databases open\n"));
    QVERIFY(paused.waitForFinished(-1));
    QCOMPARE(paused.exitStatus(), QProcess::NormalExit);
    QCOMPARE(paused.exitCode(), 1);

    QCOMPARE(other.state(), QProcess::Running);
    QVERIFY(hasopen(other.processId(), folder.datapath("keldo.lock")));
    QCOMPARE(::kill(static_cast<pid_t>(other.processId()), SIGTERM), 0);
    QVERIFY(other.waitForFinished(-1));
    QCOMPARE(other.exitCode(), 0);
}

// Run with KELDO_CHILD_START set, the executable is one of the programs of the tests that start
// children.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("KELDO_CHILD_PAUSE"))
        pausebeforelock();
    if (qEnvironmentVariableIsSet("KELDO_CHILD_START"))
        return runchildprogram(qEnvironmentVariable("KELDO_CHILD_START"),
                               qEnvironmentVariableIsSet("KELDO_CHILD_STAY"));
    QTEST_DISABLE_KEYPAD_NAVIGATION
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
