/*
 * Creates COM-style controls by ProgID and lets a window drive them by name. Creation resolves the
 * ProgID to a class id through components.reg, the class id to a library that must lie inside the
 * component folder, and loads that library, which stays loaded. It then has the class factory
 * create the control, restores it from the saved bag or as a new control, and advises a
 * reference-counted Sink on the control's connection points. The host holds one reference to the
 * Sink; its destructor unadvises, clears the Sink's callbacks and releases it. Properties and
 * methods go through idOfName, then invoke.
 */
#include "office/controlhost.h"

#include "timers/registryfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <map>

namespace keldo {

using namespace com;

namespace {

// An empty string means no override, so the program's folder is used.
QString &folderoverride()
{
    static QString folder;
    return folder;
}

// Eight zero-padded hex digits; toUpper also raises the prefix, so 255 gives "0X000000FF".
QString hex(Result r)
{
    return QStringLiteral("0x%1").arg(quint32(r), 8, 16, QLatin1Char('0')).toUpper();
}

// Libraries stay loaded for the rest of the run once a control came from them.
DllGetClassObjectFunction classobjectentry(const QString &path, QString *error)
{
    // Owned by the static map and keyed by path; a failed load is not stored, so a later call
    // tries that library again.
    static std::map<QString, std::unique_ptr<QLibrary>> loaded;
    auto it = loaded.find(path);
    if (it == loaded.end()) {
        auto library = std::make_unique<QLibrary>(path);
        if (!library->load()) {
            *error = QStringLiteral("The library %1 cannot be loaded: %2").arg(path, library->errorString());
            return nullptr;
        }
        it = loaded.emplace(path, std::move(library)).first;
    }
    // Resolved on every call, the cached library included; a null entry comes with the error set.
    const auto entry = reinterpret_cast<DllGetClassObjectFunction>(it->second->resolve("DllGetClassObject"));
    if (!entry)
        *error = QStringLiteral("The library %1 is not a control library.").arg(path);
    return entry;
}

// The library registered for the class, checked to lie inside the folder.
QString libraryfor(const RegistryFile &registry, const Guid &clsid, const QString &folder, QString *error)
{
    // The class id's registry value, e.g. "CLSID\{...}\InprocServer32", holds the library path.
    QString path = registry.value(QStringLiteral("CLSID\\%1\\InprocServer32").arg(clsid.toString()));
    if (path.isEmpty()) {
        *error = QStringLiteral("No library is registered for the class %1.").arg(clsid.toString());
        return QString();
    }
    // A relative path counts from the component folder.
    if (QFileInfo(path).isRelative())
        path = QDir(folder).filePath(path);
    // canonicalFilePath resolves ".." and links, and is empty when the file does not exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty()) {
        *error = QStringLiteral("The library %1 does not exist.").arg(path);
        return QString();
    }
    // The trailing '/' stops a sibling folder such as "/opt/app2" from passing as inside
    // "/opt/app".
    if (root.isEmpty() || !canonical.startsWith(root + QLatin1Char('/'))) {
        *error = QStringLiteral("The library %1 is not inside the program folder %2.").arg(canonical, folder);
        return QString();
    }
    return canonical;
}

} // namespace

QString componentfolder()
{
    return folderoverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderoverride();
}

void setcomponentfolder(const QString &folder)
{
    folderoverride() = folder;
}

// Receives the control's events and change reports for its host.
class ControlHost::Sink final : public Dispatch, public PropertyNotifySink {
public:
    // Starts with one reference, the host's; info may be null.
    explicit Sink(const ClassInfo *info) : info(info) {}

    Result queryInterface(const Guid &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // The event interface is answered only when type information was given.
        if (iid == IID_Unknown || iid == IID_Dispatch || (info && iid == info->eventiid))
            *out = static_cast<Dispatch *>(this);
        else if (iid == IID_PropertyNotifySink)
            *out = static_cast<PropertyNotifySink *>(this);
        else
            return E_NOINTERFACE;
        // Each interface handed out carries its own reference, which the caller releases.
        addRef();
        return S_OK;
    }
    std::uint32_t addRef() override { return ++references; }
    std::uint32_t release() override
    {
        const std::uint32_t left = --references;
        // The last release deletes the Sink, which can outlive its host while the control still
        // holds references.
        if (left == 0)
            delete this;
        return left;
    }

    // The sink publishes no names; the control reaches it only by dispid.
    Result idOfName(const QString &, DispId *) override { return DISP_E_UNKNOWNNAME; }
    const ClassInfo *typeInfo() override { return nullptr; }
    Result invoke(DispId id, std::uint16_t, std::span<const Variant>, Variant *) override
    {
        // An event with no registered handler still reports success to the control.
        const auto it = handlers.find(id);
        if (it == handlers.end())
            return S_OK;
        // The handler may drop the host, and with it this table.
        const std::function<void()> handler = it->second;
        // The handler runs from a local copy while self holds the sink, so a host destroyed inside
        // the handler does not free the running function.
        Ref<Sink> self(this);
        addRef();
        handler();
        return S_OK;
    }

    Result onChanged(DispId id) override
    {
        // Without a handler or type information, change reports are acknowledged and dropped.
        if (!changed || !info)
            return S_OK;
        for (const MemberInfo &m : info->members)
            if (m.id == id) {
                // Copied first, so a handler that replaces itself still runs to its end.
                const auto handler = changed;
                handler(QString::fromLatin1(m.name));
                break;
            }
        return S_OK;
    }

    const ClassInfo *info;
    // Filled by onevent, keyed by the event's dispid; cleared by the host's destructor.
    std::map<DispId, std::function<void()>> handlers;
    std::function<void(const QString &)> changed;

private:
    std::uint32_t references = 1;
};

// Each step that fails returns null through fail, with its reason in *error when error is given.
std::unique_ptr<ControlHost> ControlHost::create(const QString &progid, PropertyBag *saved, QString *error,
                                                 const QString &folder)
{
    QString reason;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return nullptr;
    };

    const QString file = QDir(folder).filePath(QStringLiteral("components.reg"));
    RegistryFile registry;
    if (!registry.load(file, &reason))
        return fail(QStringLiteral("The component registry %1 cannot be read: %2").arg(file, reason));
    // E.g. "Quorin_Timers.MTimer\CLSID"; a missing or unreadable value yields a null guid.
    const Guid clsid = Guid::fromString(registry.value(progid + QStringLiteral("\\CLSID")));
    if (clsid.isNull())
        return fail(QStringLiteral("The control \"%1\" is not registered in %2.").arg(progid, file));
    const QString library = libraryfor(registry, clsid, folder, &reason);
    if (library.isEmpty())
        return fail(reason);
    const DllGetClassObjectFunction getclassobject = classobjectentry(library, &reason);
    if (!getclassobject)
        return fail(reason);

    Ref<ClassFactory> factory;
    if (const Result r = getclassobject(&clsid, &IID_ClassFactory, factory.out()); failed(r))
        return fail(
            QStringLiteral("The library %1 has no class %2 (error %3).").arg(library, clsid.toString(), hex(r)));
    // The constructor is private, hence new; from here on, a fail return destroys the host and its
    // control.
    std::unique_ptr<ControlHost> host(new ControlHost);
    host->id = progid;
    if (const Result r = factory->createInstance(nullptr, IID_Dispatch, host->control.out()); failed(r))
        return fail(QStringLiteral("The control \"%1\" cannot be created (error %2).").arg(progid, hex(r)));

    const Ref<PersistPropertyBag> persist = host->control.query<PersistPropertyBag>(IID_PersistPropertyBag);
    // Without the persistence interface the control is refused; a given bag is loaded, otherwise
    // the control starts new.
    const Result restored = !persist ? E_NOINTERFACE : saved ? persist->load(saved) : persist->initNew();
    if (failed(restored))
        return fail(QStringLiteral("The control \"%1\" cannot read its saved properties (error %2).")
                        .arg(progid, hex(restored)));
    // A host without an event connection is refused.
    host->connect(&reason);
    if (!reason.isEmpty())
        return fail(reason);
    return host;
}

void ControlHost::connect(QString *error)
{
    const ClassInfo *info = control->typeInfo();
    points = control.query<ConnectionPoints>(IID_ConnectionPoints);
    // Both the type information and the connection points are needed; otherwise the sink is never
    // made.
    if (!info || !points) {
        *error = QStringLiteral("The control \"%1\" offers no events.").arg(id);
        return;
    }
    // Created with one reference, owned by the host and released in the destructor.
    sink = new Sink(info);
    // Classes without events have nothing to advise on their event interface.
    if (!info->events.empty() && failed(points->advise(info->eventiid, static_cast<Dispatch *>(sink), &eventcookie)))
        *error = QStringLiteral("The control \"%1\" refuses its event handler.").arg(id);
    // Advised for every control; when both advises fail, this message replaces the event one.
    if (failed(points->advise(IID_PropertyNotifySink, static_cast<Dispatch *>(sink), &notifycookie)))
        *error = QStringLiteral("The control \"%1\" refuses change notification.").arg(id);
}

ControlHost::~ControlHost()
{
    // Only nonzero cookies are unadvised.
    if (points) {
        if (eventcookie)
            points->unadvise(eventcookie);
        if (notifycookie)
            points->unadvise(notifycookie);
    }
    if (sink) {
        // Cleared before the release, so a sink the control still holds calls nothing of a
        // destroyed host.
        sink->handlers.clear();
        sink->changed = nullptr;
        sink->release();
    }
}

bool ControlHost::setproperty(const QString &name, const Variant &value, QString *error)
{
    DispId dispid = 0;
    Result r = control->idOfName(name, &dispid);
    if (succeeded(r))
        r = control->invoke(dispid, invokepropertyput, std::span<const Variant>(&value, 1), nullptr);
    if (failed(r) && error)
        *error = QStringLiteral("%1 cannot be set on \"%2\" (error %3).").arg(name, id, hex(r));
    return succeeded(r);
}

Variant ControlHost::property(const QString &name, QString *error) const
{
    DispId dispid = 0;
    Variant value;
    Result r = control->idOfName(name, &dispid);
    if (succeeded(r))
        r = control->invoke(dispid, invokepropertyget, {}, &value);
    if (failed(r) && error)
        *error = QStringLiteral("%1 cannot be read from \"%2\" (error %3).").arg(name, id, hex(r));
    // On failure a default Variant comes back, so callers tell failure only through error.
    return value;
}

bool ControlHost::call(const QString &name, std::span<const Variant> args, QString *error)
{
    DispId dispid = 0;
    Result r = control->idOfName(name, &dispid);
    if (succeeded(r))
        r = control->invoke(dispid, invokemethod, args, nullptr);
    if (failed(r) && error)
        *error = QStringLiteral("%1 cannot be called on \"%2\" (error %3).").arg(name, id, hex(r));
    return succeeded(r);
}

bool ControlHost::onevent(const QString &name, std::function<void()> handler)
{
    // Names match without case; the first matching event wins, and its earlier handler is
    // replaced.
    for (const MemberInfo &e : sink->info->events)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
            sink->handlers[e.id] = std::move(handler);
            return true;
        }
    return false;
}

void ControlHost::onpropertychanged(std::function<void(const QString &)> handler)
{
    // Replaces any earlier change handler.
    sink->changed = std::move(handler);
}

} // namespace keldo
