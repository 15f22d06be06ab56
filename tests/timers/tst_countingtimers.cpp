// STimer, MTimer and HTimer counting ticks of a hand-driven inner clock, and one real-time STimer event.

#include "timerlibrary.h"

#include <QTest>

using namespace keldo;
using namespace keldo::com;

namespace {

// The helpers read the i2 or b member of the returned variant, so each must be used with a
// property of that type.
struct Counted {
    test::HandTicks ticks; // outlives the control that uses it
    std::unique_ptr<ControlHost> host;
    int events = 0;

    std::int16_t i2(const char *name) const { return host->property(name).i2; }
    bool flag(const char *name) const { return host->property(name).b; }
    // QVERIFY inside a helper returns only from the helper, so a failed write is recorded as a
    // failure but the calling test goes on.
    void set(const char *name, std::int16_t v) { QVERIFY(host->setproperty(name, Variant::int16(v))); }
    void set(const char *name, bool v) { QVERIFY(host->setproperty(name, Variant::boolean(v))); }
};

} // namespace

class TestCountingTimers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void counting_data();
    void counting();
    void clockperiod_data();
    void clockperiod();
    void oneshotrearms();
    void handlerseesresetstate();
    void negativeintervalwhilerunning();
    void disablingclearsthecount();
    void valuewrites();
    void intervalchangekeepscount();
    void sixteenbitcountsaturates();
    void htimerlimits_data();
    void htimerlimits();
    void htimercountsminutes();
    void savedmainwindowtimer();
    void showstopstheclock();
    void releasedinsideitsevent();
    void realtimestimer();

private:
    // A control on hand ticks, counting its Timer events.
    std::unique_ptr<Counted> make(const QString &name, PropertyBag *saved = nullptr)
    {
        auto c = std::make_unique<Counted>();
        // The name picks the class, for example "Quorin_Timers.MTimer".
        c->host = lib->create("Quorin_Timers." + name, saved);
        // create has already logged its error; the null result makes the test's QVERIFY(c) fail.
        if (!c->host)
            return nullptr;
        test::usehandclocks(*c->host, &c->ticks);
        // The handler captures the raw pointer, which stays valid when the unique_ptr is moved out
        // on return.
        Counted *raw = c.get();
        c->host->onevent("Timer", [raw] { ++raw->events; });
        return c;
    }

    test::TimerLibrary *lib = nullptr;
};

void TestCountingTimers::initTestCase()
{
    // One copy of the library serves every test, and it is registered once here so that every make
    // can create controls.
    lib = new test::TimerLibrary;
    QCOMPARE(lib->registerserver(), S_OK);
}

void TestCountingTimers::cleanupTestCase()
{
    delete lib;
}

void TestCountingTimers::counting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("timing");
    // Each row gives Interval, TimerLoop and the ticks delivered, then the expected Timer events,
    // Value, Enabled and Timing. For STimer every 3 with 10 ticks, events fall on ticks 3, 6 and
    // 9, which leaves Value at 1.
    QTest::newRow("MTimer one-shot: one event, then spent") << "MTimer" << 1 << false << 5 << 1 << 0 << false << false;
    QTest::newRow("MTimer looping: every tick") << "MTimer" << 1 << true << 5 << 5 << 0 << true << true;
    QTest::newRow("STimer looping every 3") << "STimer" << 3 << true << 10 << 3 << 1 << true << true;
    // Two ticks against an interval of 3 raise nothing and leave Value at 2, still timing.
    QTest::newRow("STimer one-shot before the interval") << "STimer" << 3 << false << 2 << 0 << 2 << true << true;
    QTest::newRow("interval 0: the clock never runs") << "MTimer" << 0 << true << 5 << 0 << 0 << true << false;
    QTest::newRow("negative interval does not start the clock")
        << "MTimer" << -1 << true << 5 << 0 << 0 << true << false;
    // HTimer ticks each minute, so Interval 1 is 60 ticks: 150 ticks raise events at 60 and 120,
    // and the 30 minutes left are under an hour, so Value is 0.
    QTest::newRow("HTimer looping every hour") << "HTimer" << 1 << true << 150 << 2 << 0 << true << true;
}

void TestCountingTimers::counting()
{
    QFETCH(QString, name);
    QFETCH(int, interval);
    QFETCH(bool, loop);
    QFETCH(int, ticks);
    QFETCH(int, events);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    QFETCH(bool, timing);
    auto c = make(name);
    QVERIFY(c);
    c->set("TimerLoop", loop);
    c->set("Enabled", true);
    c->set("Interval", std::int16_t(interval));
    QVERIFY(!c->flag("Timing")); // armed, not yet counting
    // tick delivers nothing while the clock's period is 0, so the interval 0 and -1 rows never
    // reach the control.
    c->ticks.tick(ticks);
    QCOMPARE(c->events, events);
    QCOMPARE(c->i2("Value"), std::int16_t(value));
    QCOMPARE(c->flag("Enabled"), enabled);
    QCOMPARE(c->flag("Timing"), timing);
}

void TestCountingTimers::clockperiod_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("period");
    QTest::newRow("STimer ticks every second") << "STimer" << 1000;
    QTest::newRow("MTimer every minute") << "MTimer" << 60000;
    QTest::newRow("HTimer every minute too") << "HTimer" << 60000;
}

void TestCountingTimers::clockperiod()
{
    QFETCH(QString, name);
    QFETCH(int, period);
    auto c = make(name);
    QVERIFY(c);
    c->set("Interval", std::int16_t(2));
    QCOMPARE(c->ticks.period(), name == "STimer" ? period : 0); // only STimer starts enabled
    c->set("Enabled", true);
    // Enabling starts every kind at its own period.
    QCOMPARE(c->ticks.period(), period);
    // Interval 0 stops the clock even while Enabled stays true.
    c->set("Interval", std::int16_t(0));
    QCOMPARE(c->ticks.period(), 0);
}

void TestCountingTimers::oneshotrearms()
{
    auto c = make("MTimer");
    QVERIFY(c);
    c->set("Interval", std::int16_t(1));
    c->set("Enabled", true);
    // MTimer is one-shot unless TimerLoop is set, so the first event turns it off.
    c->ticks.tick();
    QCOMPARE(c->events, 1);
    // The clock was not stopped; its later ticks only find the control spent.
    QVERIFY(c->ticks.period() > 0);
    c->ticks.tick(3);
    QCOMPARE(c->events, 1);
    QVERIFY(!c->flag("Timing"));
    // Re-enabling re-arms the control on the clock that is still running.
    c->set("Enabled", true);
    c->ticks.tick();
    QCOMPARE(c->events, 2);
}

void TestCountingTimers::handlerseesresetstate()
{
    auto c = make("MTimer");
    QVERIFY(c);
    QStringList seen;
    Counted *raw = c.get();
    // The handler records what it sees and then re-arms. With Interval 2 and 6 ticks it runs three
    // times, and each time the control has already reset Enabled, Value and Timing.
    c->host->onevent("Timer", [raw, &seen] {
        seen << QString("Enabled=%1 Value=%2 Timing=%3")
                    .arg(raw->flag("Enabled"))
                    .arg(raw->i2("Value"))
                    .arg(raw->flag("Timing"));
        raw->set("Enabled", true); // re-armed from the handler, as the main window does
    });
    c->set("Interval", std::int16_t(2));
    c->set("Enabled", true);
    c->ticks.tick(6);
    QCOMPARE(seen, QStringList(3, "Enabled=0 Value=0 Timing=0"));
}

void TestCountingTimers::negativeintervalwhilerunning()
{
    auto c = make("STimer");
    QVERIFY(c);
    c->set("TimerLoop", true);
    c->set("Interval", std::int16_t(5));
    QVERIFY(c->ticks.period() > 0);
    // With Interval -3 and the loop on, every count reaches the interval, so each of the 4 ticks
    // raises Timer.
    c->set("Interval", std::int16_t(-3)); // neither starts nor stops the clock
    QVERIFY(c->ticks.period() > 0);
    c->ticks.tick(4);
    QCOMPARE(c->events, 4);
}

void TestCountingTimers::disablingclearsthecount()
{
    auto c = make("MTimer");
    QVERIFY(c);
    c->set("Interval", std::int16_t(10));
    c->set("Enabled", true);
    c->ticks.tick(3);
    QCOMPARE(c->i2("Value"), std::int16_t(3));
    QVERIFY(c->flag("Timing"));
    // Disabling halfway, at 3 of 10, zeroes Value, clears Timing and stops the clock without
    // raising Timer.
    c->set("Enabled", false);
    QCOMPARE(c->i2("Value"), std::int16_t(0));
    QVERIFY(!c->flag("Timing"));
    QCOMPARE(c->ticks.period(), 0);
    QCOMPARE(c->events, 0);
}

void TestCountingTimers::valuewrites()
{
    auto c = make("STimer");
    QVERIFY(c);
    // STimer starts enabled, so it is stopped first to show a write made while stopped.
    c->set("Enabled", false);
    c->set("Interval", std::int16_t(5));
    // Written while stopped, it stays; enabling counts on from it.
    c->set("Value", std::int16_t(3));
    QCOMPARE(c->i2("Value"), std::int16_t(3));
    QCOMPARE(c->ticks.period(), 0);
    c->set("Enabled", true);
    c->ticks.tick();
    // 3 becomes 4, still below 5, so there is no event.
    QCOMPARE(c->i2("Value"), std::int16_t(4));
    QCOMPARE(c->events, 0);
    // Written at or above Interval while counting: the next tick raises Timer.
    c->set("Value", std::int16_t(7));
    QCOMPARE(c->events, 0);
    c->ticks.tick();
    QCOMPARE(c->events, 1);
}

void TestCountingTimers::intervalchangekeepscount()
{
    auto c = make("MTimer");
    QVERIFY(c);
    c->set("Enabled", true);
    c->set("Interval", std::int16_t(10));
    c->ticks.tick(4);
    // Lowering Interval from 10 to 5 keeps the count of 4, so the next tick makes 5 and raises
    // Timer.
    c->set("Interval", std::int16_t(5));
    QCOMPARE(c->i2("Value"), std::int16_t(4));
    c->ticks.tick();
    QCOMPARE(c->events, 1);
}

void TestCountingTimers::sixteenbitcountsaturates()
{
    auto c = make("STimer");
    QVERIFY(c);
    c->set("TimerLoop", true);
    c->set("Interval", std::int16_t(32767));
    // Value and Interval both start at 32767, the top of the 16-bit range.
    c->set("Value", std::int16_t(32767));
    // A count that wrapped to -32768 would fall below Interval and never raise Timer.
    c->ticks.tick();
    QCOMPARE(c->events, 1);
    QCOMPARE(c->i2("Value"), std::int16_t(0));
}

void TestCountingTimers::htimerlimits_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("hours");
    QTest::addColumn<bool>("accepted");
    // Both Interval and Value are put at 546 and 547 hours, positive and negative, and at 32767.
    for (const char *p : {"Interval", "Value"}) {
        QTest::addRow("%s 546", p) << p << 546 << true;
        QTest::addRow("%s -546", p) << p << -546 << true;
        QTest::addRow("%s 547", p) << p << 547 << false;
        QTest::addRow("%s -547", p) << p << -547 << false;
        QTest::addRow("%s 32767", p) << p << 32767 << false;
    }
}

void TestCountingTimers::htimerlimits()
{
    QFETCH(QString, property);
    QFETCH(int, hours);
    QFETCH(bool, accepted);
    auto c = make("HTimer");
    QVERIFY(c);
    // Starting from 7 shows that a rejected write leaves the old value in place.
    QVERIFY(c->host->setproperty(property, Variant::int16(7)));
    QStringList changed;
    // The listener is added after the first write, so only the tested put is counted.
    c->host->onpropertychanged([&](const QString &p) { changed << p; });
    Variant v = Variant::int16(std::int16_t(hours));
    // The put goes through invoke so the test sees the Result code rather than the bool
    // setproperty gives.
    const Result r = c->host->dispatch()->invoke(property == "Interval" ? 0x68030006 : 0x68030005, invokepropertyput,
                                                 std::span<const Variant>(&v, 1), nullptr);
    // A rejected put returns CTL_E_OVERFLOW, keeps 7 and sends no change notice.
    QCOMPARE(r, accepted ? S_OK : CTL_E_OVERFLOW);
    QCOMPARE(c->host->property(property).i2, std::int16_t(accepted ? hours : 7));
    QCOMPARE(changed.size(), accepted ? 1 : 0);
}

void TestCountingTimers::htimercountsminutes()
{
    auto c = make("HTimer");
    QVERIFY(c);
    // HTimer's Value counts hours from minute ticks. From 1, the 60th tick makes 2 and 60 more
    // reach Interval 3, which raises Timer and resets Value to 0.
    c->set("Interval", std::int16_t(3));
    c->set("Value", std::int16_t(1));
    c->set("Enabled", true);
    QCOMPARE(c->i2("Value"), std::int16_t(1));
    c->ticks.tick(59);
    QCOMPARE(c->i2("Value"), std::int16_t(1));
    c->ticks.tick(1);
    QCOMPARE(c->i2("Value"), std::int16_t(2));
    c->ticks.tick(59);
    QCOMPARE(c->events, 0);
    c->ticks.tick(1);
    QCOMPARE(c->events, 1);
    QCOMPARE(c->i2("Value"), std::int16_t(0));
}

void TestCountingTimers::savedmainwindowtimer()
{
    // The saved bag brings the control up disabled and one-shot, overriding its defaults.
    MemoryPropertyBag saved{
        {"interval", Variant::int16(1)}, {"enabled", Variant::boolean(false)}, {"timerloop", Variant::boolean(false)}};
    auto c = make("MTimer", &saved);
    QVERIFY(c);
    QCOMPARE(c->ticks.period(), 0); // comes up stopped
    c->set("Enabled", true);
    // An MTimer's clock runs each minute once it is enabled.
    QCOMPARE(c->ticks.period(), 60000);
    c->set("Interval", std::int16_t(1));
    c->ticks.tick(3);
    // Three ticks with Interval 1 give one event, because the saved TimerLoop false makes the
    // control one-shot.
    QCOMPARE(c->events, 1); // and one-shot
}

void TestCountingTimers::showstopstheclock()
{
    auto c = make("STimer");
    QVERIFY(c);
    c->set("Interval", std::int16_t(5));
    c->ticks.tick(2);
    QCOMPARE(c->i2("Value"), std::int16_t(2));
    Ref<Control> control;
    QCOMPARE(c->host->dispatch()->queryInterface(IID_Control, control.out()), S_OK);
    // show stops the clock and zeroes the count of 2 but leaves Enabled true.
    QCOMPARE(control->show(), S_OK);
    QCOMPARE(c->ticks.period(), 0);
    QCOMPARE(c->i2("Value"), std::int16_t(0));
    QVERIFY(c->flag("Enabled"));
}

void TestCountingTimers::releasedinsideitsevent()
{
    // A window that closes from its own tick handler drops the control while the tick is delivered.
    auto c = make("MTimer");
    QVERIFY(c);
    Counted *raw = c.get();
    raw->host->onevent("Timer", [raw] {
        ++raw->events;
        // Resetting host destroys the control while its tick is still being delivered; HandTicks
        // calls a copy of the handler, so the running function survives.
        raw->host.reset();
    });
    c->set("Interval", std::int16_t(1));
    c->set("Enabled", true);
    c->ticks.tick();
    QCOMPARE(c->events, 1);
    QVERIFY(!c->host);
    // S_OK shows the library holds no live objects once the control is gone.
    QCOMPARE(lib->canunloadnow(), S_OK);
}

void TestCountingTimers::realtimestimer()
{
    // No hand clocks are installed, so the control runs on the real clock, one tick a second.
    auto host = lib->create("Quorin_Timers.STimer");
    QVERIFY(host);
    int events = 0;
    host->onevent("Timer", [&] { ++events; });
    QVERIFY(host->setproperty("Interval", Variant::int16(1)));
    QVERIFY(host->property("Enabled").b);
    // The macro processes events while it waits, up to 30 seconds, for the first real tick.
    QTRY_COMPARE_WITH_TIMEOUT(events, 1, 30000);
    QVERIFY(!host->property("Enabled").b); // one-shot
    // The real clock also survives its control being dropped by the handler.
    host->onevent("Timer", [&] {
        ++events;
        host.reset();
    });
    QVERIFY(host->setproperty("Enabled", Variant::boolean(true)));
    QTRY_COMPARE_WITH_TIMEOUT(events, 2, 30000);
    // A null host shows that the second event ran and released the control.
    QVERIFY(!host);
}

QTEST_GUILESS_MAIN(TestCountingTimers)
#include "tst_countingtimers.moc"
