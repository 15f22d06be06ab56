// The main window's minute timer: made from its saved design by ProgID, armed by the load, one tick per
// enabling, re-armed by the tick itself before its check; without the control the program says so and ends.

#include "core/storage/database.h"
#include "core/storage/sharedstate.h"
#include "office/form1.h"
#include "office/security.h"
#include "office/startup.h"
#include "programfolder.h"
#include "timerlibrary.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace keldo;
using namespace keldo::com;

class TestMinuteTick : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startuparmsthetimer();
    void loadarmsandchecks();
    void tickrearmsfirst();
    void dailyquestionaskedonce();
    void dailyquestionwaitsforopenwork();
    void nocontrolendsstartup_data();
    void nocontrolendsstartup();
    void copiedprogramfolderstarts();

private:
    static int confirms(test::ProgramFolder &folder)
    {
        int n = 0;
        for (const auto &call : folder.dialogs().calls)
            n += call.kind == "confirm";
        return n;
    }
};

void TestMinuteTick::startuparmsthetimer()
{
    test::ProgramFolder folder(false);
    QVERIFY(startup(folder.path()));
    Form1 *main = loadedform<Form1>();
    QVERIFY(main && main->isVisible());
    QVERIFY(main->MTimer1);
    QCOMPARE(main->MTimer1->progid(), QString("Quorin_Timers.MTimer"));
    QCOMPARE(main->MTimer1->property("Enabled").b, true);
    QCOMPARE(main->MTimer1->property("Interval").i2, std::int16_t(1));
    QCOMPARE(main->MTimer1->property("TimerLoop").b, false); // from the saved design
    QCOMPARE(main->MTimer1->property("Value").i2, std::int16_t(0));
}

void TestMinuteTick::loadarmsandchecks()
{
    test::HandTicks ticks; // outlives the window's control
    test::ProgramFolder folder;
    Form1 &main = form<Form1>();
    QVERIFY(main.MTimer1);
    test::usehandclocks(*main.MTimer1, &ticks);
    QCOMPARE(ticks.period(), 0); // the saved design keeps it stopped until the load
    // The load arms the timer and runs the first due-message check; each tick then runs one check.
    int checks = 0;
    main.checkmessages = [&] { ++checks; };
    main.load();
    QCOMPARE(checks, 1);
    QCOMPARE(ticks.period(), 60000);
}

void TestMinuteTick::tickrearmsfirst()
{
    test::HandTicks ticks;
    test::ProgramFolder folder;
    Form1 &main = form<Form1>();
    test::usehandclocks(*main.MTimer1, &ticks);
    // The tick enables the timer again before its check, so a check that fails or blocks cannot stop
    // the ticks; the one-shot timer keeps coming, one tick a minute.
    int checks = 0;
    QStringList order;
    main.checkmessages = [&] {
        ++checks;
        order << QStringLiteral("check");
    };
    const auto arm = main.armMTimer1;
    main.armMTimer1 = [&] {
        order << QStringLiteral("arm");
        arm();
    };
    main.load();
    ticks.tick(4);
    QCOMPARE(checks, 1 + 4);
    QCOMPARE(order.mid(2, 4), (QStringList{"arm", "check", "arm", "check"}));
    QVERIFY(!main.MTimer1->property("TimerLoop").b);
}

void TestMinuteTick::dailyquestionaskedonce()
{
    test::HandTicks ticks;
    test::ProgramFolder folder;
    state().prefs.lastdate = QDate(2025, 6, 15); // the day before the fixed today
    Form1 &main = form<Form1>();
    test::usehandclocks(*main.MTimer1, &ticks);
    main.load();
    folder.dialogs().answers.enqueue(false);
    ticks.tick(3);
    QCOMPARE(confirms(folder), 1);
    QCOMPARE(folder.dialogs().calls.last().text, QString("Print Follow Up Letters?"));
    QCOMPARE(state().prefs.lastdate, QDate(2025, 6, 16));
}

// An import lets the tick in while it holds its transaction: letters stamped then would roll back with it.
void TestMinuteTick::dailyquestionwaitsforopenwork()
{
    test::HandTicks ticks;
    test::ProgramFolder folder;
    state().prefs.lastdate = QDate(2025, 6, 15);
    Form1 &main = form<Form1>();
    test::usehandclocks(*main.MTimer1, &ticks);
    main.load();
    {
        Transaction work(state().listings_db);
        QVERIFY(work.isopen());
        ticks.tick(2);
        QCOMPARE(confirms(folder), 0);
        QCOMPARE(state().prefs.lastdate, QDate(2025, 6, 15));
    }
    folder.dialogs().answers.enqueue(false);
    ticks.tick(1);
    QCOMPARE(confirms(folder), 1);
    QCOMPARE(state().prefs.lastdate, QDate(2025, 6, 16));
}

void TestMinuteTick::nocontrolendsstartup_data()
{
    QTest::addColumn<QString>("registry"); // empty: no registry at all
    QTest::newRow("no registry") << QString();
    QTest::newRow("library registered elsewhere")
        << "[Quorin_Timers.MTimer\\CLSID]\n@=\"{8C21BD3D-15E6-4801-886D-8023AC1F02A8}\"\n\n"
           "[CLSID\\{8C21BD3D-15E6-4801-886D-8023AC1F02A8}\\InprocServer32]\n@=\"" KELDO_BUILT_PROGRAM_DIR
           "/Quorinpack.ocx\"\n\n";
}

void TestMinuteTick::nocontrolendsstartup()
{
    QFETCH(QString, registry);
    test::ProgramFolder folder(false);
    QTemporaryDir empty;
    if (!registry.isEmpty()) {
        QFile f(empty.filePath("components.reg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(registry.toUtf8());
    }
    setcomponentfolder(empty.path());
    QCOMPARE(startprogram(folder.path()), 1);
    const Form1 *main = loadedform<Form1>();
    QVERIFY(main && !main->isVisible());
    QCOMPARE(folder.dialogs().calls.size(), 1);
    QCOMPARE(folder.dialogs().calls[0].title, QString("Error"));
    QVERIFY(folder.dialogs().calls[0].text.contains("minute timer"));
}

// The built program folder's library, registry and registration tool, copied elsewhere, still give
// the minute timer: the registry names the library relative to itself.
void TestMinuteTick::copiedprogramfolderstarts()
{
    test::ProgramFolder folder(false);
    QTemporaryDir copy;
    for (const char *file : {"Quorinpack.ocx", "components.reg", "quorinreg"})
        QVERIFY2(QFile::copy(QStringLiteral(KELDO_BUILT_PROGRAM_DIR "/") + file, copy.filePath(file)), file);
    QFile registry(copy.filePath("components.reg"));
    QVERIFY(registry.open(QIODevice::ReadOnly));
    QVERIFY(!registry.readAll().contains(KELDO_BUILT_PROGRAM_DIR));
    setcomponentfolder(copy.path());
    const bool started = startup(folder.path());
    setcomponentfolder(QString());
    QVERIFY(started);
    Form1 *main = loadedform<Form1>();
    QVERIFY(main && main->isVisible() && main->MTimer1);
    QVERIFY(folder.dialogs().calls.isEmpty());
}

QTEST_MAIN(TestMinuteTick)
#include "tst_minutetick.moc"
