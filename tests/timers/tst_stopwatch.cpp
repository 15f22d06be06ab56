// SWatch and Wait on a hand-driven wall clock, and one real short wait.

#include "timerlibrary.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace keldo;
using namespace keldo::com;

namespace {
qint64 seconds(const Variant &date)
{
    return std::llround(date.dt * 86400);
}
const QDateTime start(QDate(2025, 6, 16), QTime(9, 0, 0));
} // namespace

class TestStopWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void newstopwatch();
    void ninetyseconds();
    void stopwithouttiming();
    void restart();
    void waits_data();
    void waits();
    void waitstopfromahandler();
    void nestedwait();
    void realshortwait();

private:
    test::TimerLibrary *lib = nullptr;
};

void TestStopWatch::initTestCase()
{
    lib = new test::TimerLibrary;
    QCOMPARE(lib->registerserver(), S_OK);
}

void TestStopWatch::cleanupTestCase()
{
    delete lib;
}

void TestStopWatch::newstopwatch()
{
    auto watch = lib->create("Quorin_Timers.SWatch");
    QVERIFY(watch);
    // The zero date: 30 December 1899, midnight.
    QCOMPARE(fromoledate(watch->property("StartTime").dt), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    QCOMPARE(watch->property("StopTime").dt, 0.0);
    QCOMPARE(watch->property("TimeDiff").dt, 0.0);
    QCOMPARE(watch->property("Timing").b, false);
}

void TestStopWatch::ninetyseconds()
{
    test::HandClock clock;
    clock.set(start);
    auto watch = lib->create("Quorin_Timers.SWatch");
    QVERIFY(watch);
    test::usehandclocks(*watch, nullptr, &clock);
    QVERIFY(watch->call("StartMe"));
    QVERIFY(watch->property("Timing").b);
    clock.advance(30);
    // While timing, StopTime is now at each read.
    QCOMPARE(seconds(watch->property("StopTime")) - seconds(watch->property("StartTime")), 30);
    clock.advance(60);
    QCOMPARE(seconds(watch->property("StopTime")) - seconds(watch->property("StartTime")), 90);
    QVERIFY(watch->call("StopMe"));
    clock.advance(500);
    const Variant diff = watch->property("TimeDiff");
    QCOMPARE(seconds(diff), -90); // start minus stop
    QCOMPARE(fromoledate(diff.dt).time(), QTime(0, 1, 30));
    QCOMPARE(fromoledate(watch->property("StartTime").dt), start);
    QCOMPARE(fromoledate(watch->property("StopTime").dt), start.addSecs(90));
    QVERIFY(!watch->property("Timing").b);
}

void TestStopWatch::stopwithouttiming()
{
    test::HandClock clock;
    clock.set(start);
    auto watch = lib->create("Quorin_Timers.SWatch");
    QVERIFY(watch);
    test::usehandclocks(*watch, nullptr, &clock);
    QVERIFY(watch->call("StartMe"));
    QVERIFY(watch->call("StopMe"));
    clock.advance(40);
    QVERIFY(watch->call("StopMe"));
    QCOMPARE(fromoledate(watch->property("StopTime").dt), start.addSecs(40));
    QCOMPARE(seconds(watch->property("TimeDiff")), -40);
}

void TestStopWatch::restart()
{
    test::HandClock clock;
    clock.set(start);
    auto watch = lib->create("Quorin_Timers.SWatch");
    QVERIFY(watch);
    test::usehandclocks(*watch, nullptr, &clock);
    QVERIFY(watch->call("StartMe"));
    clock.advance(100);
    QVERIFY(watch->call("StartMe"));
    QCOMPARE(fromoledate(watch->property("StartTime").dt), start.addSecs(100));
    QCOMPARE(seconds(watch->property("TimeDiff")), 0);
}

void TestStopWatch::waits_data()
{
    QTest::addColumn<int>("waittime");   // seconds
    QTest::addColumn<bool>("stopfirst"); // WaitStop called before the wait
    QTest::addColumn<int>("passes");     // of the wait loop, each one a second on the clock
    QTest::newRow("zero: returns at once") << 0 << false << 0;
    QTest::newRow("five seconds") << 5 << false << 5;
    QTest::newRow("an earlier WaitStop does not shorten it") << 5 << true << 5;
    QTest::newRow("negative span: returns at once") << -5 << false << 0;
}

void TestStopWatch::waits()
{
    QFETCH(int, waittime);
    QFETCH(bool, stopfirst);
    QFETCH(int, passes);
    test::HandClock clock;
    clock.set(start);
    auto wait = lib->create("Quorin_Timers.Wait");
    QVERIFY(wait);
    test::usehandclocks(*wait, nullptr, &clock);
    // Each pass handles pending events: this timer finds the control waiting, once per pass.
    int handled = 0;
    bool sawwaiting = false;
    QTimer events;
    connect(&events, &QTimer::timeout, [&] {
        ++handled;
        sawwaiting = wait->property("Waiting").b;
        clock.advance(1);
    });
    events.start(0);
    if (stopfirst)
        QVERIFY(wait->call("WaitStop"));
    const Variant span = Variant::date(waittime / 86400.0);
    QVERIFY(wait->call("GoWait", std::span<const Variant>(&span, 1)));
    events.stop();
    QCOMPARE(handled, passes);
    QCOMPARE(sawwaiting, passes > 0);
    QCOMPARE(seconds(wait->property("WaitTime")), waittime);
    QVERIFY(!wait->property("Waiting").b);
}

void TestStopWatch::waitstopfromahandler()
{
    test::HandClock clock; // stands still: only WaitStop can end this wait
    clock.set(start);
    auto wait = lib->create("Quorin_Timers.Wait");
    QVERIFY(wait);
    test::usehandclocks(*wait, nullptr, &clock);
    QVERIFY(wait->setproperty("WaitTime", Variant::date(60 / 86400.0)));
    bool handlerdone = false;
    bool stopped = false;
    QTimer::singleShot(0, [&] {
        stopped = wait->call("WaitStop");
        if (!stopped)
            clock.advance(61); // ends the wait all the same: the failure shows, not a hang
        handlerdone = true;
    });
    QVERIFY(wait->call("DoWait"));
    QVERIFY(handlerdone);
    QVERIFY(stopped);
    QVERIFY(!wait->property("Waiting").b);
}

void TestStopWatch::nestedwait()
{
    test::HandClock clock;
    clock.set(start);
    clock.step = 1;
    auto wait = lib->create("Quorin_Timers.Wait");
    QVERIFY(wait);
    test::usehandclocks(*wait, nullptr, &clock);
    QVERIFY(wait->setproperty("WaitTime", Variant::date(10 / 86400.0)));
    // A handler inside the wait stops it and then waits again on the same control: the inner wait clears
    // the request and runs its own span, and the outer one goes on to its end.
    bool inner = false;
    bool stopped = false;
    bool innerwaited = false;
    bool waitingafter = true;
    QTimer::singleShot(0, [&] {
        stopped = wait->call("WaitStop");
        innerwaited = wait->call("DoWait");
        waitingafter = wait->property("Waiting").b;
        inner = true;
    });
    const qint64 before = clock.seconds;
    QVERIFY(wait->call("DoWait"));
    QVERIFY(inner);
    QVERIFY(stopped);
    QVERIFY(innerwaited);
    QVERIFY(!waitingafter);
    QVERIFY(clock.seconds - before >= 10);
}

void TestStopWatch::realshortwait()
{
    auto wait = lib->create("Quorin_Timers.Wait");
    QVERIFY(wait);
    bool handled = false;
    QTimer::singleShot(200, [&] { handled = wait->property("Waiting").b; });
    QElapsedTimer elapsed;
    elapsed.start();
    const Variant span = Variant::date(2 / 86400.0);
    QVERIFY(wait->call("GoWait", std::span<const Variant>(&span, 1)));
    // Now has whole seconds, so two seconds last at least one.
    QVERIFY(elapsed.elapsed() >= 1000);
    QVERIFY(handled); // the host's events ran during the wait
    QVERIFY(!wait->property("Waiting").b);
}

QTEST_GUILESS_MAIN(TestStopWatch)
#include "tst_stopwatch.moc"
