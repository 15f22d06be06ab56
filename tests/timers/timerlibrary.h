#pragma once

// The built control library, copied into a temporary program folder with a registry of its own, and the
// hand-driven clocks the controls accept in place of the real ones.

#include "office/controlhost.h"
#include "timers/component.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

namespace keldo::test {

class TimerLibrary {
public:
    TimerLibrary()
    {
        const QString built = QStringLiteral(KELDO_BUILT_PROGRAM_DIR "/Quorinpack.ocx");
        if (!QFile::copy(built, path()))
            qFatal("cannot copy %s", qPrintable(built));
        library.setFileName(path());
        if (!library.load())
            qFatal("%s", qPrintable(library.errorString()));
        getclassobject = reinterpret_cast<com::DllGetClassObjectFunction>(library.resolve("DllGetClassObject"));
        canunloadnow = reinterpret_cast<com::DllCanUnloadNowFunction>(library.resolve("DllCanUnloadNow"));
        registerserver = reinterpret_cast<com::DllRegisterServerFunction>(library.resolve("DllRegisterServer"));
        unregisterserver = reinterpret_cast<com::DllUnregisterServerFunction>(library.resolve("DllUnregisterServer"));
        if (!getclassobject || !canunloadnow || !registerserver || !unregisterserver)
            qFatal("an entry point is missing");
    }

    QString folder() const { return dir.path(); }
    QString path() const { return dir.filePath(QStringLiteral("Quorinpack.ocx")); }
    QString registry() const { return dir.filePath(QStringLiteral("components.reg")); }

    std::unique_ptr<ControlHost> create(const QString &progid, com::PropertyBag *saved = nullptr)
    {
        QString error;
        auto host = ControlHost::create(progid, saved, &error, folder());
        if (!host)
            qWarning("%s", qPrintable(error));
        return host;
    }

    QTemporaryDir dir;
    QLibrary library;
    com::DllGetClassObjectFunction getclassobject = nullptr;
    com::DllCanUnloadNowFunction canunloadnow = nullptr;
    com::DllRegisterServerFunction registerserver = nullptr;
    com::DllUnregisterServerFunction unregisterserver = nullptr;
};

// An inner clock that ticks only when told, and only while the control has it running.
class HandTicks : public com::TickSource {
public:
    void start(int periodms) override
    {
        running = periodms;
        ++starts;
    }
    void stop() override { running = 0; }
    int period() const override { return running; }
    void ontick(std::function<void()> h) override { handler = std::move(h); }

    // Delivers n ticks, as many as the clock would give while it runs.
    void tick(int n = 1)
    {
        for (int i = 0; i < n && running > 0; ++i)
            if (handler) {
                const std::function<void()> h = handler; // the control may go inside its tick
                h();
            }
    }

    int running = 0;
    int starts = 0;
    std::function<void()> handler;
};

// A wall clock that stands still until moved, or moves on by a step at every reading.
class HandClock : public com::Clock {
public:
    double now() const override
    {
        const qint64 t = seconds;
        seconds += step;
        ++readings;
        return t / 86400.0;
    }
    void set(const QDateTime &t) { seconds = std::llround(com::tooledate(t) * 86400); }
    void advance(int s) { seconds += s; }

    mutable qint64 seconds = 0; // since the date value's day 0
    mutable int readings = 0;
    int step = 0;
};

// Puts the hand-driven clocks into a control.
inline void usehandclocks(ControlHost &host, com::TickSource *ticks, com::Clock *clock = nullptr)
{
    com::Ref<com::TimeHooks> hooks;
    QVERIFY(com::succeeded(host.dispatch()->queryInterface(com::IID_TimeHooks, hooks.out())));
    if (ticks)
        QVERIFY(com::succeeded(hooks->setTickSource(ticks)));
    if (clock)
        QVERIFY(com::succeeded(hooks->setClock(clock)));
}

} // namespace keldo::test
