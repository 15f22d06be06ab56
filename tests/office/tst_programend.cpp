// The end of the run keeps typed work: the planner's page is written, a reminder being re-scheduled and
// the reminders on screen go back on the schedule, whether the run ends by the main window, by a quit
// from the desktop or by a signal, and without the windows' other close steps. What cannot be kept is
// asked about in one box; a signal keeps what it can and asks nothing.
#include "core/storage/sharedstate.h"
#include "core/ui/windowservices.h"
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

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <csignal>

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

QTEST_MAIN(tst_programend)
#include "tst_programend.moc"
