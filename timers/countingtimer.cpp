/*
 * Runs STimer, MTimer and HTimer with one class: a tick source, the control's own unless the
 * container supplies another, calls tick, which adds one to value and raises the Timer event once
 * value reaches interval. Written properties arrive already converted by ControlBase::invoke, pass
 * through tostored into the internal count, and leave through toproperty or tobag, where only
 * HTimer differs. put, readproperties and applyclockrule start or stop the clock from interval and
 * enabled. tick also checks enabled, so a one-shot timer whose clock keeps running ignores the
 * later ticks.
 */
#include "timers/countingtimer.h"

#include <algorithm>
#include <cmath>

namespace keldo::quorin {

using namespace com;

namespace {
const ClassInfo &classof(CountingTimer::Unit unit)
{
    // Any unit other than seconds or minutes gets the HTimer class.
    return unit == CountingTimer::seconds ? stimerclass : unit == CountingTimer::minutes ? mtimerclass : htimerclass;
}
} // namespace

CountingTimer::CountingTimer(Unit unit) : ControlBase(classof(unit)), unit(unit)
{
    // The control's own source drives tick until setTickSource swaps in another.
    own.ontick([this] { tick(); });
}

CountingTimer::~CountingTimer()
{
    // Stopping and detaching the current source, including one supplied from outside, keeps it
    // from calling tick on a destroyed control.
    clock->stop();
    clock->ontick(nullptr);
}

Result CountingTimer::setTickSource(TickSource *source)
{
    // A positive period counts as running, and the new source is started with that same period.
    const int running = clock->period();
    clock->stop();
    clock->ontick(nullptr);
    // A null source goes back to the control's own one.
    clock = source ? source : &own;
    clock->ontick([this] { tick(); });
    if (running > 0)
        clock->start(running);
    return S_OK;
}

// STimer lists TimerLoop and Timing the other way round from MTimer and HTimer.
DispId CountingTimer::timerloopid() const
{
    return unit == seconds ? dispid::stimertimerloop : dispid::timerloop;
}

DispId CountingTimer::timingid() const
{
    return unit == seconds ? dispid::stimertiming : dispid::timing;
}

Result CountingTimer::tostored(const Variant &written, double *stored) const
{
    if (unit != hours) {
        *stored = written.i2;
        return S_OK;
    }
    // Hours become minutes in 16-bit arithmetic, so only -546..546 hours fit.
    const int minutes = written.i2 * 60;
    if (minutes < -32768 || minutes > 32767)
        return CTL_E_OVERFLOW;
    *stored = float(minutes);
    return S_OK;
}

Variant CountingTimer::toproperty(double stored) const
{
    if (unit != hours)
        return Variant::int16(std::int16_t(stored));
    // Whole hours are cut toward zero: 90 stored minutes read as 1 hour, and -90 as -1.
    return Variant::int16(std::int16_t(std::trunc(stored / 60)));
}

Variant CountingTimer::tobag(double stored) const
{
    if (unit != hours)
        return Variant::int16(std::int16_t(stored));
    // The bag keeps HTimer's minutes as they are, so 90 minutes survive a save and load rather
    // than becoming 1 hour.
    return Variant::single(float(stored));
}

Result CountingTimer::get(DispId id, Variant *result)
{
    if (id == dispid::interval)
        *result = toproperty(interval);
    else if (id == dispid::value)
        *result = toproperty(value);
    else if (id == dispid::enabled)
        *result = Variant::boolean(enabled);
    else if (id == timerloopid())
        *result = Variant::boolean(timerloop);
    else if (id == timingid())
        *result = Variant::boolean(timing);
    else
        return DISP_E_MEMBERNOTFOUND;
    return S_OK;
}

Result CountingTimer::put(DispId id, const Variant &written)
{
    if (id == dispid::interval) {
        double n = 0;
        if (const Result r = tostored(written, &n); failed(r))
            return r;
        interval = n;
        // A positive interval on an enabled timer restarts the clock, and zero stops it and clears
        // value. A negative interval on an enabled timer leaves the clock as it was.
        if (n > 0 && enabled)
            clock->start(period());
        if (n == 0) {
            clock->stop();
            value = 0;
        }
        if (!enabled) {
            clock->stop();
            value = 0;
        }
        propertychanged(id);
        return S_OK;
    }
    if (id == dispid::value) {
        double n = 0;
        if (const Result r = tostored(written, &n); failed(r))
            return r;
        // Writing Value neither touches the clock nor checks it against interval; the next tick
        // makes that comparison.
        value = n;
        propertychanged(id);
        return S_OK;
    }
    if (id == dispid::enabled) {
        enabled = written.b;
        applyclockrule();
        if (!enabled)
            timing = false;
        propertychanged(id);
        return S_OK;
    }
    if (id == timerloopid()) {
        timerloop = written.b;
        propertychanged(id);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

void CountingTimer::tick()
{
    if (!enabled) {
        timing = false;
        return;
    }
    timing = true;
    // HTimer adds in single precision; the others stop at 32767, so toproperty's 16-bit cast stays
    // in range.
    if (unit == hours)
        value = float(value + 1);
    else
        value = std::min(value + 1, 32767.0); // a 16-bit count stays at its largest value
    // With interval 3, the ticks take value to 1, 2 and 3, and the third one fires and resets it.
    // A negative interval fires on every tick.
    if (value < interval)
        return;
    value = 0;
    if (!timerloop) {
        // Set directly: no change is reported and the clock keeps running; its later ticks do nothing.
        enabled = false;
        timing = false;
    }
    // Last, so that a handler sees the reset state and may arm the control again.
    raiseevent(dispid::timerevent);
}

void CountingTimer::applyclockrule()
{
    if (interval > 0 && enabled)
        clock->start(period());
    if (interval == 0)
        clock->stop();
    if (!enabled) {
        clock->stop();
        value = 0;
    }
}

void CountingTimer::initproperties()
{
    value = 0;
    interval = 0;
    clock->stop();
    // A new STimer starts enabled and the others disabled, and TimerLoop starts false, although a
    // bag without these names reads both as true.
    enabled = unit == seconds;
    timerloop = false;
    timing = false;
}

Result CountingTimer::readproperties(PropertyBag *bag)
{
    const VarType count = unit == hours ? VarType::single : VarType::int16;
    const Variant zero = unit == hours ? Variant::single(0) : Variant::int16(0);
    Variant i, v, e, l;
    // All four reads run before any result is checked, so a failed read returns before any
    // property changes.
    for (const Result r : {readproperty(bag, "Interval", zero, count, &i), readproperty(bag, "Value", zero, count, &v),
                           readproperty(bag, "Enabled", Variant::boolean(true), VarType::boolean, &e),
                           readproperty(bag, "TimerLoop", Variant::boolean(true), VarType::boolean, &l)})
        if (failed(r))
            return r;
    interval = i.number();
    value = v.number();
    enabled = e.b;
    timerloop = l.b;
    applyclockrule();
    return S_OK;
}

Result CountingTimer::writeproperties(PropertyBag *bag)
{
    // The defaults, 0 and true, match the fallbacks in readproperties, so an entry left out reads
    // back as the same value.
    for (const Result r : {writeproperty(bag, "Interval", tobag(interval), tobag(0)),
                           writeproperty(bag, "Value", tobag(value), tobag(0)),
                           writeproperty(bag, "Enabled", Variant::boolean(enabled), Variant::boolean(true)),
                           writeproperty(bag, "TimerLoop", Variant::boolean(timerloop), Variant::boolean(true))})
        if (failed(r))
            return r;
    return S_OK;
}

void CountingTimer::shown()
{
    clock->stop();
    // Written through putproperty so that sinks hear of the change; writing Value does not start
    // the stopped clock again.
    putproperty(dispid::value, Variant::int16(0));
}

} // namespace keldo::quorin
