/*
 * Implements two controls over a replaceable Clock, both taking dates as doubles counted in days.
 * StopWatch stamps start and stop dates on StartMe and StopMe, and while timing it reads the
 * current date as its stop time. WaitControl blocks its caller for WaitTime while running the Qt
 * event loop, and ends early on WaitStop. Both fall back to their own SystemClock when given no
 * clock.
 */
#include "timers/stopwatch.h"

#include <QCoreApplication>

#include <cmath>

namespace keldo::quorin {

using namespace com;

namespace {
// Date values compared in whole milliseconds, so that now + 5 seconds is reached exactly 5 seconds on.
qint64 milliseconds(double date)
{
    // One day is 86400000 ms, so a WaitTime of 5 seconds, 5/86400 of a day, rounds to 5000.
    return std::llround(date * 86400000.0);
}
} // namespace

StopWatch::StopWatch() : ControlBase(swatchclass) {}

Result StopWatch::setClock(Clock *c)
{
    // A null clock restores the member system clock, so clock is never left null.
    clock = c ? c : &system;
    return S_OK;
}

void StopWatch::catchup()
{
    // While timing, each read of StopTime or TimeDiff moves the stop time to now, so both show a
    // running value until StopMe freezes it.
    if (timing)
        stoptime = clock->now();
}

Result StopWatch::get(DispId id, Variant *result)
{
    switch (id) {
    case dispid::starttime:
        *result = Variant::date(starttime);
        return S_OK;
    case dispid::stoptime:
        catchup();
        *result = Variant::date(stoptime);
        return S_OK;
    case dispid::timediff:
        catchup();
        // Start minus stop: zero or negative, reading as the elapsed time of day.
        *result = Variant::date(starttime - stoptime);
        return S_OK;
    case dispid::swatchtiming:
        *result = Variant::boolean(timing);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

Result StopWatch::call(DispId id, std::span<const Variant>)
{
    if (id == dispid::startme) {
        starttime = clock->now();
        stoptime = clock->now();
        timing = true;
        return S_OK;
    }
    if (id == dispid::stopme) {
        stoptime = clock->now();
        timing = false;
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

WaitControl::WaitControl() : ControlBase(waitclass) {}

Result WaitControl::setClock(Clock *c)
{
    clock = c ? c : &system;
    return S_OK;
}

Result WaitControl::get(DispId id, Variant *result)
{
    if (id == dispid::waittime)
        *result = Variant::date(waittime);
    else if (id == dispid::waiting)
        *result = Variant::boolean(waiting);
    else
        return DISP_E_MEMBERNOTFOUND;
    return S_OK;
}

Result WaitControl::put(DispId id, const Variant &value)
{
    if (id != dispid::waittime)
        return DISP_E_MEMBERNOTFOUND;
    waittime = value.dt;
    propertychanged(id);
    return S_OK;
}

Result WaitControl::call(DispId id, std::span<const Variant> args)
{
    switch (id) {
    case dispid::dowait:
        dowait();
        return S_OK;
    case dispid::gowait:
        // If setting the new time fails, that result is returned as is and no wait takes place.
        if (const Result r = putproperty(dispid::waittime, args[0]); failed(r))
            return r;
        dowait();
        return S_OK;
    case dispid::waitstop:
        // Only raises the flag; a running dowait sees it after its current processEvents call
        // returns.
        stoprequest = true;
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

void WaitControl::dowait()
{
    // A wait called again from a handler inside this one clears the request and keeps its own end.
    stoprequest = false;
    const qint64 end = milliseconds(clock->now()) + milliseconds(waittime);
    for (;;) {
        // Checked before waiting is set, so a zero or negative WaitTime returns at once and
        // Waiting never reads true.
        if (milliseconds(clock->now()) >= end)
            break;
        waiting = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (stoprequest)
            break;
    }
    waiting = false;
}

void WaitControl::initproperties()
{
    waittime = 0;
}

Result WaitControl::readproperties(PropertyBag *bag)
{
    Variant v;
    // A bag without WaitTime yields the zero default, the same default that writeproperties
    // passes.
    if (const Result r = readproperty(bag, "WaitTime", Variant::date(0), VarType::date, &v); failed(r))
        return r;
    waittime = v.dt;
    return S_OK;
}

Result WaitControl::writeproperties(PropertyBag *bag)
{
    return writeproperty(bag, "WaitTime", Variant::date(waittime), Variant::date(0));
}

} // namespace keldo::quorin
