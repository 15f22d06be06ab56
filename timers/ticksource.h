#pragma once

#include "timers/component.h"

#include <memory>

class QTimer;

namespace keldo::quorin {

// The real inner clock: a timer of the creating thread's event loop.
class QtTickSource : public com::TickSource {
public:
    QtTickSource();
    ~QtTickSource() override;
    QtTickSource(const QtTickSource &) = delete;
    QtTickSource &operator=(const QtTickSource &) = delete;

    void start(int periodms) override;
    void stop() override;
    int period() const override;
    void ontick(std::function<void()> handler) override;

private:
    QTimer *timer;
    std::function<void()> handler;
    bool ticking = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// The real wall clock: local date and time to the whole second.
class SystemClock : public com::Clock {
public:
    double now() const override;
};

} // namespace keldo::quorin
