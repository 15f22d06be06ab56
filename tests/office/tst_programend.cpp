// The end of the run keeps typed work: the planner's page is written whether the run ends by the main
// window, by a quit from the desktop or by a signal, and without the planner's other close steps.
#include "core/storage/sharedstate.h"
#include "core/ui/windowservices.h"
#include "office/endsignals.h"
#include "office/form1.h"
#include "office/startup.h"
#include "scheduling/planner.h"
#include "scheduling/plannerfile.h"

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
    } else {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    }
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
