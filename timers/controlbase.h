#pragma once

// What the five controls share: reference counting, the interfaces a container asks for, dispatch by the
// type library's member table, events and change notification to advised sinks, and the bag rules.

#include "timers/component.h"
#include "timers/typelibrary.h"

#include <QList>

namespace keldo::quorin {

// Live objects and server locks of the whole library, for DllCanUnloadNow.
void objectcreated();
void objectdestroyed();
void lockserver(bool lock);
bool canunload();

class ControlBase : public com::Dispatch,
                    public com::ConnectionPoints,
                    public com::PersistPropertyBag,
                    public com::Control,
                    public com::TimeHooks {
public:
    explicit ControlBase(const com::ClassInfo &info);
    virtual ~ControlBase();
    ControlBase(const ControlBase &) = delete;
    ControlBase &operator=(const ControlBase &) = delete;

    // Unknown
    com::Result queryInterface(const com::Guid &iid, void **out) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;

    // Dispatch
    com::Result idOfName(const QString &name, com::DispId *id) override;
    com::Result invoke(com::DispId id, std::uint16_t flags, std::span<const com::Variant> args,
                       com::Variant *result) override;
    const com::ClassInfo *typeInfo() override { return &info; }

    // ConnectionPoints
    com::Result advise(const com::Guid &iid, com::Unknown *sink, std::uint32_t *cookie) override;
    com::Result unadvise(std::uint32_t cookie) override;

    // PersistPropertyBag
    com::Result initNew() override;
    com::Result load(com::PropertyBag *bag) override;
    com::Result save(com::PropertyBag *bag) override;

    // Control
    com::Result show() override;
    com::Result resize(int width, int height) override;
    com::Result size(int *width, int *height) override;

    // TimeHooks: controls without a clock of that kind ignore it.
    com::Result setTickSource(com::TickSource *) override { return com::E_NOTIMPL; }
    com::Result setClock(com::Clock *) override { return com::E_NOTIMPL; }

protected:
    // Members of the class, already checked against the member table and converted to its types.
    virtual com::Result get(com::DispId id, com::Variant *value) = 0;
    virtual com::Result put(com::DispId, const com::Variant &) { return com::DISP_E_MEMBERNOTFOUND; }
    virtual com::Result call(com::DispId, std::span<const com::Variant>) { return com::DISP_E_MEMBERNOTFOUND; }

    // The container's steps: a new control, a restored one, saving, and being made visible.
    virtual void initproperties() {}
    virtual com::Result readproperties(com::PropertyBag *) { return com::S_OK; }
    virtual com::Result writeproperties(com::PropertyBag *) { return com::S_OK; }
    virtual void shown() {}

    // Writes a property through dispatch, as the control's own code would assign it.
    com::Result putproperty(com::DispId id, const com::Variant &value);
    void propertychanged(com::DispId id);
    void raiseevent(com::DispId id);

    // Bag rules: a value equal to its default is not stored; an absent name reads as the default.
    static com::Result readproperty(com::PropertyBag *bag, const char *name, const com::Variant &fallback,
                                    com::VarType type, com::Variant *value);
    static com::Result writeproperty(com::PropertyBag *bag, const char *name, const com::Variant &value,
                                     const com::Variant &fallback);

private:
    struct Connection {
        std::uint32_t cookie;
        bool event; // the class's event interface, else property notification
        com::Unknown *sink;
    };

    const com::ClassInfo &info;
    std::uint32_t references = 1;
    QList<Connection> connections;
    std::uint32_t nextcookie = 1;
    int width = controlsize;
    int height = controlsize;
};

// Creates a control of the class, holding one reference, or nullptr for a class this library lacks.
ControlBase *createcontrol(const com::Guid &clsid);

} // namespace keldo::quorin
