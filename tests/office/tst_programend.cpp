// The end of the run keeps typed work: the planner's page is written, a reminder being re-scheduled and
// the reminders on screen go back on the schedule, whether the run ends by the main window, by a quit
// from the desktop, by a signal or by the loss of the display, and without the windows' other close
// steps. What cannot be kept is asked about in one box; a signal keeps what it can and asks nothing,
// also while that box waits, and keeps the word processor's unsaved documents as recovery copies.
#include "core/richtext/richtextbox.h"
#include "core/storage/sharedstate.h"
#include "core/ui/windowservices.h"
#include "correspondence/wordprocessor/frmdocument.h"
#include "correspondence/wordprocessor/frmmain.h"
#include "office/controlhost.h"
#include "office/endsignals.h"
#include "office/form1.h"
#include "office/startup.h"
#include "scheduling/generalmessage.h"
#include "scheduling/generalmessagecreate.h"
#include "scheduling/messagecheck.h"
#include "scheduling/planner.h"
#include "scheduling/plannerfile.h"

#include "support/helddatabase.h"
#include "support/messagefixture.h"
#include "support/programfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

using namespace keldo;

namespace {

const QDate today(2025, 6, 16); // the fixture's clock

// The text at `offset` of today's record in the year file.
QByteArray stored(const test::ProgramFolder &folder, int offset, int size)
{
    QFile file(folder.datapath(QStringLiteral("P2025.FIL")));
    if (!file.open(QIODevice::ReadOnly) || !file.seek((today.dayOfYear() - 1) * 15300 + offset))
        return {};
    return file.read(size);
}

// The main window, and the planner open on today with a slot typed but not saved.
planner &typedpage(Form1 &main, const QString &text)
{
    main.Command2_Click();
    planner *page = loadedform<planner>();
    Q_ASSERT(page);
    page->timeperiod[8]->setText(text);
    return *page;
}

// As the main window is first shown (before the main loop runs), an end signal arrives and is read by
// the loop of a box start-up shows; then a timer is set that runs only once the main loop does.
class SignalAtFirstShow : public QObject {
public:
    QTimer mainloopran;
    bool raised = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!raised && event->type() == QEvent::Show && watched->objectName() == QLatin1String("Form1")) {
            raised = true;
            std::raise(SIGTERM);
            QCoreApplication::processEvents();
            mainloopran.start(0);
        }
        return false;
    }
};

void endby(const QString &way, Form1 &main)
{
    if (way == QLatin1String("EXIT")) {
        QTest::mouseClick(main.Command8, Qt::LeftButton);
    } else if (way == QLatin1String("close box")) {
        main.close();
    } else if (way == QLatin1String("signal")) {
        // As a logout or Ctrl+C: read by the running loop, which it ends.
        quitonendsignals();
        keepworkonendsignals(); // as showing the main window does
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        QCOMPARE(QCoreApplication::exec(), 0);
    } else {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    }
}

// A reminder due since yesterday, popped up by the due check (marked seen); re-scheduled unless only
// left on screen.
void poppedup(const test::ProgramFolder &folder, bool reschedule)
{
    test::addmessage(folder, {5, 4, "2025-06-15", "08:00", 0, "Call Ann"});
    checkmessages();
    QCOMPARE(test::storedmessages(), QStringList{"5:1"});
    if (reschedule) {
        openmessagewindows().value(0)->Command1_Click();
        test::flushdeletes();
        QVERIFY(loadedform<generalmessagecreate>());
        QCOMPARE(loadedform<generalmessagecreate>()->replacing(), std::optional<qint64>(5));
    }
    QCOMPARE(test::storedmessages(), QStringList{"5:1"});
}

// The planner's page cannot be written now: an end asks whether to end anyway.
void unwritableyearfile(const test::ProgramFolder &folder)
{
    const QString path = folder.datapath(QStringLiteral("P2025.FIL"));
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
}

// An end signal read by the event loop of a box that waits for an answer, as a logout or Ctrl+C then is:
// the loop runs until the run has ended.
void signalwhileasked(int signal)
{
    quitonendsignals();
    keepworkonendsignals(); // as showing the main window does
    std::raise(signal);
    while (!state().programended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The reminder of poppedup is on screen once: in its message window, or in the scheduler alone.
void onscreenonce(bool rescheduled)
{
    if (!rescheduled) {
        QCOMPARE(test::openmessageids(), QStringList{"5"});
        return;
    }
    QVERIFY(test::openmessageids().isEmpty());
    const generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
    QVERIFY(scheduler && scheduler->isVisible());
    QCOMPARE(scheduler->replacing(), std::optional<qint64>(5));
}

// The stored flag of the reminder 5, read outside the program.
int storedflag(const test::ProgramFolder &folder)
{
    const QVariant flag = folder.sqlvalue(QStringLiteral("messagedata.mdb"),
                                          QStringLiteral("SELECT messageflag FROM \"table\" WHERE messageid = 5"));
    return flag.isValid() ? flag.toInt() : -1;
}

// A display of its own, an X server that the test can end as a display goes away.
class OwnDisplay {
public:
    // False when the server could not be started; name() is then empty.
    bool start(const QString &server)
    {
        xvfb.setProgram(server);
        // The server writes its display number to its output once it takes connections.
        xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1024x768x24")});
        xvfb.setStandardErrorFile(QProcess::nullDevice());
        xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        xvfb.start();
        if (!xvfb.waitForStarted(-1))
            return false;
        while (xvfb.state() == QProcess::Running && !xvfb.canReadLine())
            xvfb.waitForReadyRead(10);
        const QByteArray number = xvfb.readLine().trimmed();
        if (!number.isEmpty())
            display = u':' + QString::fromLatin1(number);
        return !display.isEmpty();
    }
    QString name() const { return display; }
    // Ends the server at once, as a crash of it or a dropped remote session does.
    bool end()
    {
        if (::kill(static_cast<pid_t>(xvfb.processId()), SIGKILL) != 0)
            return false;
        return xvfb.waitForFinished(-1);
    }

private:
    QProcess xvfb;
    QString display;
};

// Run with KELDO_CHILD_RESCHEDULE set to a program folder, this executable is a KELDO of its own, started
// as the program's main starts it. Once its main loop runs, the first reminder on screen is re-scheduled
// and it writes "ready"; then it goes on until it is ended.
int reschedulingprogram(const QString &folder)
{
    setcomponentfolder(QStringLiteral(KELDO_BUILT_PROGRAM_DIR));
    QTimer::singleShot(0, [] {
        if (generalmessage *window = openmessagewindows().value(0))
            window->Command1_Click();
        std::puts(loadedform<generalmessagecreate>() ? "ready" : "no reminder to re-schedule");
        std::fflush(stdout);
    });
    return startprogram(folder);
}

// The next line the program writes; empty when it ended without one.
QByteArray nextline(QProcess &program)
{
    while (program.state() != QProcess::NotRunning && !program.canReadLine())
        program.waitForReadyRead(10);
    return program.readLine();
}

QByteArray contentof(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_programend : public QObject {
    Q_OBJECT

    int forwards = 0;

    Form1 &mainwindow()
    {
        Form1 &main = form<Form1>();
        main.show();
        setmainwindowforwarder([this] { ++forwards; });
        forwards = 0;
        return main;
    }

private slots:
    // Every way out writes the page on screen, asks nothing, and leaves the planner as it stands.
    void pagekept_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("EXIT") << QStringLiteral("EXIT");
        QTest::newRow("close box") << QStringLiteral("close box");
        QTest::newRow("quit from the desktop") << QStringLiteral("quit");
    }
    void pagekept()
    {
        QFETCH(QString, way);
        test::ProgramFolder folder;
        Form1 &main = mainwindow();
        planner &page = typedpage(main, QStringLiteral("call the bank"));
        folder.dialogs().reset();

        endby(way, main);
        QVERIFY(state().programended);
        QCOMPARE(state().exitcode, 0);
        QCOMPARE(stored(folder, 800, 13), QByteArray("call the bank"));
        QVERIFY(folder.dialogs().calls.isEmpty());
        QCOMPARE(forwards, 0);
        QCOMPARE(loadedform<planner>(), &page);
        QVERIFY(page.isVisible());
    }

    // A page that cannot be written is reported, and the agent may stay to keep it.
    void failedpage()
    {
        test::ProgramFolder folder;
        Form1 &main = mainwindow();
        typedpage(main, QStringLiteral("not lost"));
        const QString path = folder.datapath(QStringLiteral("P2025.FIL"));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path)); // the file cannot be written now
        folder.dialogs().reset();

        folder.dialogs().answers << false;
        QTest::mouseClick(main.Command8, Qt::LeftButton);
        QVERIFY(!state().programended);
        // One question, saying why.
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QCOMPARE(folder.dialogs().calls[0].kind, QStringLiteral("yesno"));
        QVERIFY(folder.dialogs().calls[0].text.startsWith(
            QStringLiteral("The planner file %1 could not be written.").arg(QDir::toNativeSeparators(path))));
        QVERIFY(folder.dialogs().calls[0].text.endsWith(
            QStringLiteral("\n\nEnd KELDO anyway and lose the planner page's changes?")));
        QCOMPARE(form<planner>().timeperiod[8]->text(), QStringLiteral("not lost"));

        // The close box asks the same, and ends the run on Yes.
        folder.dialogs().reset();
        folder.dialogs().answers << true;
        QVERIFY(main.close());
        QVERIFY(state().programended);
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QCOMPARE(folder.dialogs().calls[0].kind, QStringLiteral("yesno"));
    }

    // A signal (logout, Ctrl+C) ends the running event loop, and the page is written on the way out.
    void signalendstherun()
    {
        test::ProgramFolder folder;
        Form1 &main = mainwindow();
        typedpage(main, QStringLiteral("typed before logout"));
        quitonendsignals();
        keepworkonendsignals(); // as showing the main window does
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(state().programended);
        QCOMPARE(stored(folder, 800, 19), QByteArray("typed before logout"));
        QCOMPARE(forwards, 0);
    }

    // A signal read before the main loop runs is not lost: the run ends as the signal ends it from the
    // loop, with the status of EXIT.
    void signalbeforetheloopendstherun()
    {
        test::ProgramFolder folder(false);
        SignalAtFirstShow signal;
        signal.mainloopran.setSingleShot(true);
        connect(&signal.mainloopran, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        qApp->installEventFilter(&signal);
        const int status = startprogram(folder.path());
        qApp->removeEventFilter(&signal);
        QVERIFY(signal.raised);
        QCOMPARE(status, 0);
        QVERIFY(state().programended);
    }

    // A reminder in the scheduler or on screen goes back on the schedule, unseen, however the run ends:
    // the next start shows it again. Nothing is asked, and the windows stay as they are.
    void remindersback_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("reschedule");
        for (const char *way : {"EXIT", "close box", "quit", "signal"}) {
            QTest::addRow("re-scheduled, %s", way) << QString::fromLatin1(way) << true;
            QTest::addRow("on screen, %s", way) << QString::fromLatin1(way) << false;
        }
    }
    void remindersback()
    {
        QFETCH(QString, way);
        QFETCH(bool, reschedule);
        test::ProgramFolder folder;
        int arms = 0;
        Form1 &main = test::mainwindowcountingarms(arms);
        main.show();
        poppedup(folder, reschedule);
        if (QTest::currentTestFailed())
            return;
        folder.dialogs().reset();

        endby(way, main);
        QVERIFY(state().programended);
        QCOMPARE(test::storedmessages(), QStringList{"5:0"});
        QVERIFY(folder.dialogs().calls.isEmpty());
        if (reschedule)
            QVERIFY(loadedform<generalmessagecreate>()->isVisible());
        else
            QCOMPARE(test::openmessageids(), QStringList{"5"});
    }

    // With messagedata.mdb held, EXIT and the close box ask in one box naming the file and SQLite's
    // reason; No keeps KELDO running with the scheduler open on its reminder, which its own EXIT puts
    // back once the file is free. A signal asks nothing and ends the run.
    void heldreminderasks_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("reschedule");
        QTest::newRow("re-scheduled, EXIT") << "EXIT" << true;
        QTest::newRow("re-scheduled, close box") << "close box" << true;
        QTest::newRow("on screen, EXIT") << "EXIT" << false;
        QTest::newRow("on screen, close box") << "close box" << false;
    }
    void heldreminderasks()
    {
        QFETCH(QString, way);
        QFETCH(bool, reschedule);
        test::ProgramFolder folder;
        int arms = 0;
        Form1 &main = test::mainwindowcountingarms(arms);
        main.show();
        poppedup(folder, reschedule);
        if (QTest::currentTestFailed())
            return;
        folder.dialogs().reset();
        {
            const test::HeldDatabase held(test::databasenamed(QStringLiteral("messagedata.mdb")));
            folder.dialogs().answers << false;
            endby(way, main);
        }
        QVERIFY(!state().programended);
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QCOMPARE(folder.dialogs().calls[0].kind, QStringLiteral("yesno"));
        const QString what = reschedule ? QStringLiteral("the reminder") : QStringLiteral("the reminders on screen");
        const QString loss =
            reschedule ? QStringLiteral("the reminder being re-scheduled") : QStringLiteral("the reminders on screen");
        QCOMPARE(folder.dialogs().calls[0].text,
                 QStringLiteral("KELDO could not put %1 back on the schedule in messagedata.mdb (another program may "
                                "be using it): database is locked\n\nEnd KELDO anyway and lose %2?")
                     .arg(what, loss));
        QCOMPARE(test::storedmessages(), QStringList{"5:1"});
        if (reschedule) {
            generalmessagecreate *scheduler = loadedform<generalmessagecreate>();
            QVERIFY(scheduler && scheduler->isVisible());
            QCOMPARE(scheduler->replacing(), std::optional<qint64>(5));
            folder.dialogs().reset();
            scheduler->Command2_Click(); // the file is free again
            QVERIFY(folder.dialogs().calls.isEmpty());
            QCOMPARE(test::storedmessages(), QStringList{"5:0"});
        } else {
            QCOMPARE(test::openmessageids(), QStringList{"5"});
            endby(way, main);
            QVERIFY(state().programended);
            QCOMPARE(test::storedmessages(), QStringList{"5:0"});
        }
    }

    // A signal with the file held keeps the rest (the planner's page) and ends at once, asking nothing.
    void signalkeepswhatitcan()
    {
        test::ProgramFolder folder;
        int arms = 0;
        Form1 &main = test::mainwindowcountingarms(arms);
        main.show();
        poppedup(folder, true);
        typedpage(main, QStringLiteral("kept anyway"));
        folder.dialogs().reset();
        {
            const test::HeldDatabase held(test::databasenamed(QStringLiteral("messagedata.mdb")));
            endby(QStringLiteral("signal"), main);
        }
        QVERIFY(state().programended);
        QVERIFY(folder.dialogs().calls.isEmpty());
        QCOMPARE(stored(folder, 800, 11), QByteArray("kept anyway"));
        QCOMPARE(test::storedmessages(), QStringList{"5:1"});
    }

    // An end called off for another window's sake leaves the reminders as they were: seen, so the due
    // check does not show them beside the scheduler and the window that hold them.
    void endcalledoffmarksseenagain()
    {
        test::ProgramFolder folder;
        int arms = 0;
        Form1 &main = test::mainwindowcountingarms(arms);
        main.show();
        poppedup(folder, true);
        test::addmessage(folder, {6, 4, "2025-06-15", "08:30", 0, "Call Bob"});
        checkmessages();
        QCOMPARE(test::openmessageids(), QStringList{"6"});
        typedpage(main, QStringLiteral("not lost"));
        const QString path = folder.datapath(QStringLiteral("P2025.FIL"));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path)); // the page cannot be written now
        folder.dialogs().reset();

        folder.dialogs().answers << false;
        endby(QStringLiteral("EXIT"), main);
        QVERIFY(!state().programended);
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QVERIFY(folder.dialogs().calls[0].text.endsWith(
            QStringLiteral("\n\nEnd KELDO anyway and lose the planner page's changes?")));
        QCOMPARE(test::storedmessages(), (QStringList{"5:1", "6:1"}));
        checkmessages();
        QCOMPARE(test::openmessageids(), QStringList{"6"});
    }

    // While "End KELDO anyway ...?" waits, the reminders are already back on the schedule. A signal then
    // ends the run with them kept, unseen. The minute tick then neither shows them again nor asks the
    // day's question; No leaves them on screen once, seen, and the next tick asks the day's question.
    void questionwaits_data()
    {
        QTest::addColumn<bool>("reschedule");
        QTest::addColumn<QString>("meanwhile");
        for (const char *meanwhile : {"signal", "tick, then Yes", "tick, then No"}) {
            QTest::addRow("re-scheduled, %s", meanwhile) << true << QString::fromLatin1(meanwhile);
            QTest::addRow("on screen, %s", meanwhile) << false << QString::fromLatin1(meanwhile);
        }
    }
    void questionwaits()
    {
        QFETCH(bool, reschedule);
        QFETCH(QString, meanwhile);
        test::ProgramFolder folder;
        int arms = 0;
        Form1 &main = test::mainwindowcountingarms(arms);
        int printings = 0;
        main.printfollowupletters = [&printings] { ++printings; };
        main.show();
        poppedup(folder, reschedule);
        typedpage(main, QStringLiteral("not lost"));
        unwritableyearfile(folder);
        if (QTest::currentTestFailed())
            return;
        state().prefs.lastdate = today.addDays(-1); // a tick would ask the day's question
        folder.dialogs().reset();
        bool happened = false;
        folder.dialogs().whileasked = [&](const test::ScriptedDialogs::Call &asked) {
            if (happened
                || !asked.text.endsWith(QStringLiteral("End KELDO anyway and lose the planner page's changes?")))
                return;
            happened = true;
            if (meanwhile == QLatin1String("signal"))
                signalwhileasked(SIGTERM);
            else
                main.MTimer1_Timer();
        };
        // A box that the end of the run closes answers No.
        folder.dialogs().answers << (meanwhile == QLatin1String("tick, then Yes"));

        endby(QStringLiteral("EXIT"), main);
        QVERIFY(happened);
        const bool ended = meanwhile != QLatin1String("tick, then No");
        QCOMPARE(state().programended, ended);
        QCOMPARE(folder.dialogs().calls.size(), 1);
        QCOMPARE(printings, 0);
        QCOMPARE(test::storedmessages(), QStringList{ended ? "5:0" : "5:1"});
        onscreenonce(reschedule);
        if (ended)
            return;
        main.MTimer1_Timer();
        QCOMPARE(folder.dialogs().calls.size(), 2);
        QCOMPARE(folder.dialogs().calls[1].text, QStringLiteral("Print Follow Up Letters?"));
        QCOMPARE(printings, 1);
        QCOMPARE(test::storedmessages(), QStringList{"5:1"});
        onscreenonce(reschedule);
    }

    // The display goes (the X server ends): the program ends as the platform ends it, with the reminder
    // on screen or being re-scheduled back on the schedule, unseen. The reminder on screen is the built
    // program's, popped up at its start; the one re-scheduled is this executable's own KELDO's, which
    // presses "Re-Schedule Message" in its window.
    void displaylost_data()
    {
        QTest::addColumn<bool>("reschedule");
        QTest::newRow("on screen") << false;
        QTest::newRow("re-scheduled") << true;
    }
    void displaylost()
    {
        QFETCH(bool, reschedule);
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed (scripts/setup installs the package xvfb)");
        OwnDisplay display;
        QVERIFY(display.start(xvfb));
        test::ProgramFolder folder(false);
        const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        test::addmessage(folder, {5, 4, yesterday, "08:00", 0, "Call Ann"});

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path()); // not the tester's settings
        if (reschedule) {
            environment.insert(QStringLiteral("KELDO_CHILD_RESCHEDULE"), folder.path());
            program.setProgram(QCoreApplication::applicationFilePath());
        } else {
            QVERIFY(test::placeprogram(folder.path(), true));
            program.setProgram(folder.path() + QStringLiteral("/keldo"));
        }
        program.setProcessEnvironment(environment);
        program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        program.start();
        QVERIFY(program.waitForStarted(-1));
        if (reschedule)
            QCOMPARE(nextline(program), QByteArray("ready\n"));
        while (storedflag(folder) != 1)
            QVERIFY2(!program.waitForFinished(10), "the program ended by itself");

        QVERIFY(display.end());
        QVERIFY(program.waitForFinished(-1));
        const QByteArray said = program.readAllStandardError();
        QVERIFY2(said.contains("The X11 connection broke"), said.constData());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(storedflag(folder), 0);
    }

    // A changed document nobody can be asked about at a signal goes to a recovery copy in the program
    // folder, never over its own file nor over an earlier copy; the next start names the copy in one
    // box, and the start after it says nothing more.
    void documentrecovered_data()
    {
        QTest::addColumn<bool>("opened"); // from a letter file, rather than new
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("asked"); // the signal comes while EXIT's "Save changes ...?" waits
        QTest::newRow("new document, SIGTERM") << false << SIGTERM << false;
        QTest::newRow("new document, SIGHUP") << false << SIGHUP << false;
        QTest::newRow("opened letter, SIGTERM") << true << SIGTERM << false;
        QTest::newRow("new document, SIGTERM while EXIT asks") << false << SIGTERM << true;
    }
    void documentrecovered()
    {
        QFETCH(bool, opened);
        QFETCH(int, signal);
        QFETCH(bool, asked);
        test::ProgramFolder folder(false);
        const QString letter = folder.path() + QStringLiteral("/letters/Ann.rtf");
        const QString recovered = folder.path() + QStringLiteral("/recovered/");
        QString copy = recovered + QStringLiteral("Document 1.rtf");
        if (opened) {
            RichTextBox filed;
            filed.settext(QStringLiteral("As filed"));
            QVERIFY(filed.savefile(letter));
            QVERIFY(QDir().mkpath(recovered));
            QFile earlier(recovered + QStringLiteral("Ann.rtf"));
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("an earlier copy") == 15);
            earlier.close();
            copy = recovered + QStringLiteral("Ann (2).rtf");
        }
        const QByteArray filed = contentof(letter);
        QTimer::singleShot(0, [&] {
            openwordprocessor();
            frmDocument *document = form<frmMain>().activedocument();
            if (opened)
                document->openfile(letter);
            QTest::keyClicks(document->rtfText, QStringLiteral("Dear Ann"));
            if (asked)
                form<Form1>().Command8_Click();
            else
                std::raise(signal);
        });
        // Even a Yes from the box the end closed saves nothing that nobody chose.
        folder.dialogs().answers << QVariant::fromValue(DialogService::Answer::yes);
        folder.dialogs().whileasked = [signal](const test::ScriptedDialogs::Call &) { signalwhileasked(signal); };
        QCOMPARE(startprogram(folder.path()), 0);
        QVERIFY(state().programended);
        folder.dialogs().whileasked = nullptr;
        const QStringList questions{QStringLiteral("Word Processor: Save changes to Document 1?")};
        QCOMPARE(folder.dialogs().texts(), asked ? questions : QStringList());
        RichTextBox kept;
        QVERIFY(kept.loadfile(copy));
        QVERIFY2(kept.text().contains(QStringLiteral("Dear Ann")), qPrintable(kept.text()));
        if (opened) {
            QCOMPARE(contentof(letter), filed);
            QCOMPARE(contentof(recovered + QStringLiteral("Ann.rtf")), QByteArray("an earlier copy"));
        }

        const QString named = QStringLiteral("Message: When KELDO last ended, nobody could be asked about the word "
                                             "processor's unsaved documents, so KELDO kept them as recovery copies:"
                                             "\n\n%1\n\nOpen them in the word processor to go on with them.")
                                  .arg(copy);
        for (const bool first : {true, false}) {
            endstate();
            beginstate();
            folder.dialogs().reset();
            QTimer::singleShot(0, [] { endprogram(0); });
            QCOMPARE(startprogram(folder.path()), 0);
            QCOMPARE(folder.dialogs().texts().count(named), first ? 1 : 0);
        }
        QVERIFY(QFileInfo::exists(copy));
    }

    // A note of recovery copies that cannot be read is said at the start, not taken for no copies.
    void unreadablenoteissaid()
    {
        test::ProgramFolder folder(false);
        const QString recovered = folder.path() + QStringLiteral("/recovered");
        QVERIFY(QDir().mkpath(recovered + QStringLiteral("/new copies.txt")));
        QTimer::singleShot(0, [] { endprogram(0); });
        QCOMPARE(startprogram(folder.path()), 0);
        QCOMPARE(folder.dialogs().texts().size(), 1);
        QVERIFY2(folder.dialogs().texts()[0].startsWith(
                     QStringLiteral("Error: KELDO cannot tell which recovery copies the last run kept in %1. The "
                                    "file %1/new copies.txt cannot be read. ")
                         .arg(recovered)),
                 qPrintable(folder.dialogs().texts()[0]));
    }

    // However else the loop ends, the page is written as it quits.
    void loopendkeepspage()
    {
        test::ProgramFolder folder;
        Form1 &main = mainwindow();
        typedpage(main, QStringLiteral("kept at the end"));
        QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
        QCOMPARE(QCoreApplication::exec(), 3);
        QCOMPARE(stored(folder, 800, 15), QByteArray("kept at the end"));
    }
};

// Run with KELDO_CHILD_RESCHEDULE set, the executable is the program of a test that starts one.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("KELDO_CHILD_RESCHEDULE"))
        return reschedulingprogram(qEnvironmentVariable("KELDO_CHILD_RESCHEDULE"));
    QTEST_DISABLE_KEYPAD_NAVIGATION
    tst_programend test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_programend.moc"
