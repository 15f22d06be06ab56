#pragma once

#include "timers/controlbase.h"
#include "timers/ticksource.h"

namespace keldo::quorin {

// STimer, MTimer and HTimer: count ticks of the inner clock in Value until it reaches Interval, then raise
// Timer once (TimerLoop false, which also switches Enabled off) or every Interval units.
class CountingTimer : public ControlBase {
public:
    enum Unit { seconds, minutes, hours };
    explicit CountingTimer(Unit unit);
    ~CountingTimer() override;

    com::Result setTickSource(com::TickSource *source) override;

protected:
    com::Result get(com::DispId id, com::Variant *value) override;
    com::Result put(com::DispId id, const com::Variant &value) override;
    void initproperties() override;
    com::Result readproperties(com::PropertyBag *bag) override;
    com::Result writeproperties(com::PropertyBag *bag) override;
    void shown() override;

private:
    void tick();
    int period() const { return unit == seconds ? 1000 : 60000; }
    void applyclockrule();
    // A property's value as stored: HTimer keeps minutes from whole hours.
    com::Result tostored(const com::Variant &written, double *stored) const;
    com::Variant toproperty(double stored) const;
    com::Variant tobag(double stored) const;

    com::DispId timerloopid() const;
    com::DispId timingid() const;

    const Unit unit;
    // In the class's internal unit: seconds, minutes, or (HTimer) minutes kept as single precision.
    double interval = 0;
    double value = 0;
    bool enabled = false;
    bool timerloop = false;
    bool timing = false;

    QtTickSource own;
    com::TickSource *clock = &own;
};

} // namespace keldo::quorin
