#pragma once

#include "timers/controlbase.h"
#include "timers/ticksource.h"

namespace keldo::quorin {

// SWatch: records when timing started and stopped; TimeDiff is start minus stop.
class StopWatch : public ControlBase {
public:
    StopWatch();
    com::Result setClock(com::Clock *c) override;

protected:
    com::Result get(com::DispId id, com::Variant *value) override;
    com::Result call(com::DispId id, std::span<const com::Variant> args) override;

private:
    void catchup();

    SystemClock system;
    com::Clock *clock = &system;
    double starttime = 0;
    double stoptime = 0;
    bool timing = false;
};

// Wait: holds its caller for WaitTime while the host's events keep being handled.
class WaitControl : public ControlBase {
public:
    WaitControl();
    com::Result setClock(com::Clock *c) override;

protected:
    com::Result get(com::DispId id, com::Variant *value) override;
    com::Result put(com::DispId id, const com::Variant &value) override;
    com::Result call(com::DispId id, std::span<const com::Variant> args) override;
    void initproperties() override;
    com::Result readproperties(com::PropertyBag *bag) override;
    com::Result writeproperties(com::PropertyBag *bag) override;

private:
    void dowait();

    SystemClock system;
    com::Clock *clock = &system;
    double waittime = 0;
    bool waiting = false;
    bool stoprequest = false;
};

} // namespace keldo::quorin
