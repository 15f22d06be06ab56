#pragma once

#include "timers/component.h"

#include <QString>

#include <functional>
#include <memory>

namespace keldo {

// The folder whose registry ("components.reg") names the control libraries, and the only folder they
// may be loaded from: the program's own folder unless set otherwise.
QString componentfolder();
void setcomponentfolder(const QString &folder);

// One control, created by ProgID through the registry and held by a window: the window sets and reads
// its properties by name and gets its events as calls.
class ControlHost {
public:
    // Creates the control and restores it from a saved design's bag, or as a newly placed control when
    // there is none. Null, with the reason in *error, when it cannot be created.
    static std::unique_ptr<ControlHost> create(const QString &progid, com::PropertyBag *saved, QString *error,
                                               const QString &folder = componentfolder());
    ~ControlHost();
    ControlHost(const ControlHost &) = delete;
    ControlHost &operator=(const ControlHost &) = delete;

    // Properties and methods by name, matched without regard to case. False with the reason on failure.
    bool setproperty(const QString &name, const com::Variant &value, QString *error = nullptr);
    com::Variant property(const QString &name, QString *error = nullptr) const;
    bool call(const QString &name, std::span<const com::Variant> args = {}, QString *error = nullptr);

    // Runs the handler on each raise of the named event. False when the class has no such event.
    bool onevent(const QString &name, std::function<void()> handler);
    // Runs the handler with the name of each property the control reports as changed.
    void onpropertychanged(std::function<void(const QString &)> handler);

    com::Dispatch *dispatch() const { return control.get(); }
    QString progid() const { return id; }

private:
    class Sink;
    ControlHost() = default;
    void connect(QString *error);

    QString id;
    com::Ref<com::Dispatch> control;
    com::Ref<com::ConnectionPoints> points;
    Sink *sink = nullptr;
    std::uint32_t eventcookie = 0;
    std::uint32_t notifycookie = 0;
};

} // namespace keldo
