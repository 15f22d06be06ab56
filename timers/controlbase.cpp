/*
 * Gives every control its shared plumbing: library-wide counts of live objects and server locks
 * that canunload checks, reference counting, interface lookup, and dispatch through the class's
 * member table. invoke checks the member's kind, the call flags and the argument count, and
 * converts the arguments before handing over to the subclass's get, put or call. The subclass
 * reports changes and events through propertychanged and raiseevent, which walk a copy of the
 * connections that advise and unadvise keep. Each object starts with one reference, and release
 * deletes it when the count reaches zero.
 */
#include "timers/controlbase.h"

#include <atomic>

namespace keldo::quorin {

using namespace com;

namespace {
// Raised by each ControlBase constructor and by each addRef of a class factory, and lowered by the
// matching destructor or release.
std::atomic<int> liveobjects{0};
std::atomic<int> serverlocks{0};
} // namespace

void objectcreated()
{
    ++liveobjects;
}
void objectdestroyed()
{
    --liveobjects;
}
void lockserver(bool lock)
{
    // True adds a lock and false removes one; nothing keeps the count from going below zero.
    lock ? ++serverlocks : --serverlocks;
}
bool canunload()
{
    // The library may unload only when both counts are zero.
    return liveobjects == 0 && serverlocks == 0;
}

// info is held by reference, so the ClassInfo passed in must outlive the control.
ControlBase::ControlBase(const ClassInfo &info) : info(info)
{
    objectcreated();
}

ControlBase::~ControlBase()
{
    // Each connection still held owns the reference that advise got from the sink's
    // queryInterface.
    for (const Connection &c : connections)
        c.sink->release();
    objectdestroyed();
}

Result ControlBase::queryInterface(const Guid &iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Unknown, Dispatch and the class's default interface all return the same Dispatch base
    // pointer, so every one of them gives one identity.
    if (iid == IID_Unknown || iid == IID_Dispatch || iid == info.defaultiid)
        *out = static_cast<Dispatch *>(this);
    else if (iid == IID_ConnectionPoints)
        *out = static_cast<ConnectionPoints *>(this);
    else if (iid == IID_PersistPropertyBag)
        *out = static_cast<PersistPropertyBag *>(this);
    else if (iid == IID_Control)
        *out = static_cast<Control *>(this);
    else if (iid == IID_TimeHooks)
        *out = static_cast<TimeHooks *>(this);
    else
        return E_NOINTERFACE;
    // The pointer handed out carries its own reference, which the caller must release.
    addRef();
    return S_OK;
}

std::uint32_t ControlBase::addRef()
{
    return ++references;
}

std::uint32_t ControlBase::release()
{
    // The count is taken before any delete, so nothing touches the object after it is gone.
    const std::uint32_t left = --references;
    if (left == 0)
        delete this;
    return left;
}

Result ControlBase::idOfName(const QString &name, DispId *id)
{
    if (!id)
        return E_POINTER;
    // Names match without regard to case, and the first match wins: "enabled" finds the member
    // listed as "Enabled".
    for (const MemberInfo &m : info.members)
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) {
            *id = m.id;
            return S_OK;
        }
    return DISP_E_UNKNOWNNAME;
}

Result ControlBase::invoke(DispId id, std::uint16_t flags, std::span<const Variant> args, Variant *result)
{
    const MemberInfo *m = findmember(info, id);
    if (!m)
        return DISP_E_MEMBERNOTFOUND;
    // A member outlives a handler that releases the control from inside a call.
    Ref<ControlBase> self(this);
    addRef();
    if (m->kind == MemberInfo::method) {
        // A method may be called with either the method flag or the property-get flag; it takes
        // one argument when the table names one, and none otherwise.
        if (!(flags & (invokemethod | invokepropertyget)))
            return DISP_E_MEMBERNOTFOUND;
        const std::size_t wanted = m->argname ? 1 : 0;
        if (args.size() != wanted)
            return DISP_E_BADPARAMCOUNT;
        if (wanted == 0)
            return call(id, {});
        Variant converted;
        // A failed conversion's result goes back to the caller unchanged, and call never runs.
        if (const Result r = args[0].convert(m->argtype, &converted); failed(r))
            return r;
        return call(id, std::span<const Variant>(&converted, 1));
    }
    // A put is checked before a get, so a call that sets both flags is treated as a put; a member
    // that is not writable rejects it.
    if (flags & invokepropertyput) {
        if (!m->writable)
            return DISP_E_MEMBERNOTFOUND;
        if (args.size() != 1)
            return DISP_E_BADPARAMCOUNT;
        Variant converted;
        if (const Result r = args[0].convert(m->type, &converted); failed(r))
            return r;
        return put(id, converted);
    }
    if (flags & (invokepropertyget | invokemethod)) {
        if (!args.empty())
            return DISP_E_BADPARAMCOUNT;
        Variant value;
        const Result r = get(id, &value);
        // The caller's result is written only on success, and only when the caller passed one.
        if (succeeded(r) && result)
            *result = value;
        return r;
    }
    return DISP_E_MEMBERNOTFOUND;
}

Result ControlBase::advise(const Guid &iid, Unknown *sink, std::uint32_t *cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    // Two kinds of sink are accepted: the class's event interface, reached through the sink's
    // Dispatch, or property change notification.
    const bool event = iid == info.eventiid;
    if (!event && iid != IID_PropertyNotifySink)
        return CONNECT_E_CANNOTCONNECT;
    void *held = nullptr;
    // The reference from this queryInterface is kept until unadvise or the destructor releases it.
    if (failed(sink->queryInterface(event ? IID_Dispatch : IID_PropertyNotifySink, &held)) || !held)
        return CONNECT_E_CANNOTCONNECT;
    // The sink is stored as Unknown through the interface it was fetched as, so a later release
    // reaches the same object.
    Unknown *asunknown = event ? static_cast<Unknown *>(static_cast<Dispatch *>(held))
                               : static_cast<Unknown *>(static_cast<PropertyNotifySink *>(held));
    *cookie = nextcookie++;
    connections.append({*cookie, event, asunknown});
    return S_OK;
}

Result ControlBase::unadvise(std::uint32_t cookie)
{
    for (int i = 0; i < connections.size(); ++i)
        if (connections[i].cookie == cookie) {
            Unknown *sink = connections[i].sink;
            // The entry leaves the list before release runs, so anything the sink does while
            // releasing finds it already gone.
            connections.removeAt(i);
            sink->release();
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

Result ControlBase::initNew()
{
    initproperties();
    return S_OK;
}

Result ControlBase::load(PropertyBag *bag)
{
    if (!bag)
        return E_POINTER;
    return readproperties(bag);
}

Result ControlBase::save(PropertyBag *bag)
{
    if (!bag)
        return E_POINTER;
    return writeproperties(bag);
}

Result ControlBase::show()
{
    shown();
    return S_OK;
}

// The requested size is ignored and both sides are set to controlsize.
Result ControlBase::resize(int, int)
{
    // The face has one size whatever the container asks for.
    width = controlsize;
    height = controlsize;
    return S_OK;
}

Result ControlBase::size(int *w, int *h)
{
    if (!w || !h)
        return E_POINTER;
    *w = width;
    *h = height;
    return S_OK;
}

Result ControlBase::putproperty(DispId id, const Variant &value)
{
    // Goes through invoke, so conversion, the writable check and the subclass's own put apply just
    // as they do for a container's write.
    return invoke(id, invokepropertyput, std::span<const Variant>(&value, 1), nullptr);
}

void ControlBase::propertychanged(DispId id)
{
    Ref<ControlBase> self(this);
    addRef();
    // A copy, so sinks that advise or unadvise during onChanged do not change the list being
    // walked.
    const QList<Connection> now = connections;
    for (const Connection &c : now)
        if (!c.event) {
            Ref<PropertyNotifySink> sink(static_cast<PropertyNotifySink *>(c.sink));
            c.sink->addRef();
            sink->onChanged(id);
        }
}

void ControlBase::raiseevent(DispId id)
{
    // Sinks may unadvise, or release the control, from inside their handler.
    Ref<ControlBase> self(this);
    addRef();
    const QList<Connection> now = connections;
    for (const Connection &c : now)
        if (c.event) {
            Ref<Dispatch> sink(static_cast<Dispatch *>(c.sink));
            c.sink->addRef();
            sink->invoke(id, invokemethod, {}, nullptr);
        }
}

Result ControlBase::readproperty(PropertyBag *bag, const char *name, const Variant &fallback, VarType type,
                                 Variant *value)
{
    Variant stored;
    // A name the bag cannot read takes the fallback, and the result of the conversion is returned
    // either way.
    if (failed(bag->read(QString::fromLatin1(name), &stored)))
        stored = fallback;
    return stored.convert(type, value);
}

Result ControlBase::writeproperty(PropertyBag *bag, const char *name, const Variant &value, const Variant &fallback)
{
    // A value equal to its default leaves no entry, so readproperty later hands back that same
    // fallback.
    if (value == fallback)
        return S_OK;
    return bag->write(QString::fromLatin1(name), value);
}

} // namespace keldo::quorin
