#include "timers/ticksource.h"

#include <QDateTime>
#include <QTimer>

namespace keldo::quorin {

QtTickSource::QtTickSource() : timer(new QTimer)
{
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, [this, alive = alive] {
        if (!handler)
            return;
        // The handler may release the control and with it this source; keep what runs on the stack.
        const std::function<void()> run = handler;
        ticking = true;
        run();
        if (*alive)
            ticking = false;
    });
}

QtTickSource::~QtTickSource()
{
    *alive = false;
    timer->stop();
    QObject::disconnect(timer, nullptr, nullptr, nullptr);
    // A control released by its own Timer handler goes while the timer is still delivering the tick.
    if (ticking)
        timer->deleteLater();
    else
        delete timer;
}

void QtTickSource::start(int periodms)
{
    timer->start(periodms);
}

void QtTickSource::stop()
{
    timer->stop();
}

int QtTickSource::period() const
{
    return timer->isActive() ? timer->interval() : 0;
}

void QtTickSource::ontick(std::function<void()> h)
{
    handler = std::move(h);
}

double SystemClock::now() const
{
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return com::tooledate(t);
}

} // namespace keldo::quorin
