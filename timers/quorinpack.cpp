// The library's four entry points: class factories, unload check, and self-registration into the registry
// file beside the library.

#include "timers/controlbase.h"
#include "timers/countingtimer.h"
#include "timers/registryfile.h"
#include "timers/stopwatch.h"
#include "timers/typelibrary.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace keldo::quorin {

using namespace com;

ControlBase *createcontrol(const Guid &clsid)
{
    // Each new control holds the single reference that ControlBase starts with.
    if (clsid == stimerclass.clsid)
        return new CountingTimer(CountingTimer::seconds);
    if (clsid == mtimerclass.clsid)
        return new CountingTimer(CountingTimer::minutes);
    if (clsid == htimerclass.clsid)
        return new CountingTimer(CountingTimer::hours);
    if (clsid == waitclass.clsid)
        return new WaitControl;
    if (clsid == swatchclass.clsid)
        return new StopWatch;
    return nullptr;
}

namespace {

// One factory per class, living as long as the library; a reference to it keeps the library loaded.
class Factory final : public ClassFactory {
public:
    explicit Factory(const ClassInfo &info) : info(info) {}

    Result queryInterface(const Guid &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_Unknown && iid != IID_ClassFactory)
            return E_NOINTERFACE;
        *out = static_cast<ClassFactory *>(this);
        addRef();
        return S_OK;
    }
    // Factories are never deleted, so the counts returned are fixed. Each reference instead counts
    // as a live object, which keeps canunload false while anyone holds a factory.
    std::uint32_t addRef() override
    {
        objectcreated();
        return 2;
    }
    std::uint32_t release() override
    {
        objectdestroyed();
        return 1;
    }

    Result createInstance(Unknown *outer, const Guid &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Each factory's info is one of the five classes createcontrol knows, so a control is
        // always created here.
        Ref<ControlBase> control(createcontrol(info.clsid));
        // An interface the control lacks gives E_NOINTERFACE with *out left null.
        return control->queryInterface(iid, out);
    }
    Result lockServer(bool lock) override
    {
        lockserver(lock);
        return S_OK;
    }
    const Guid &clsid() const { return info.clsid; }

private:
    const ClassInfo &info;
};

Factory *factoryof(const Guid &clsid)
{
    // Built on the first call and kept until the program ends, so every caller gets the same
    // factory for a class.
    static Factory stimer(stimerclass), mtimer(mtimerclass), htimer(htimerclass), wait(waitclass), swatch(swatchclass);
    for (Factory *f : {&stimer, &mtimer, &htimer, &wait, &swatch})
        if (f->clsid() == clsid)
            return f;
    return nullptr;
}

// The library file this code was loaded from.
QString librarypath()
{
    Dl_info where{};
    // dladdr on a function of this library reports the file it was loaded from; if it fails, the
    // empty result makes registration fail.
    if (!dladdr(reinterpret_cast<void *>(&factoryof), &where) || !where.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(where.dli_fname)).canonicalFilePath();
}

QString registrypath(const QString &library)
{
    // The registry file always sits in the library's own folder.
    return QFileInfo(library).absoluteDir().filePath(QStringLiteral("components.reg"));
}

// One registry entry; a null name stands for a key that only has to exist.
struct Entry {
    QString key;
    QString name;
    QString data;
};

// Paths are written relative to the folder holding the registry file, which lies beside the
// library, so a program folder that is copied or moved keeps working.
QList<Entry> registration(const QString &path)
{
    // Only the file name is registered, which keeps the entries relative to the registry file's
    // folder.
    const QString library = QFileInfo(path).fileName();
    const QString lib = QString::fromLatin1(libraryname);
    const QString typelib = libid.toString();
    const QString version = QStringLiteral("%1.%2").arg(versionmajor).arg(versionminor);
    const QString at = QStringLiteral("@");
    QList<Entry> list;
    for (const ClassInfo *c : classes()) {
        const QString name = QString::fromLatin1(c->name);
        const QString progid = lib + QLatin1Char('.') + name;
        const QString clsid = QStringLiteral("CLSID\\") + c->clsid.toString();
        // For each class: the ProgID, made of the library name, a dot and the class name, points
        // to the CLSID and back. The Control key has a null name, so it is only created.
        list << Entry{progid, at, name} << Entry{progid + QStringLiteral("\\CLSID"), at, c->clsid.toString()}
             << Entry{clsid, at, progid} << Entry{clsid + QStringLiteral("\\InprocServer32"), at, library}
             << Entry{clsid + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
                      QStringLiteral("Apartment")}
             << Entry{clsid + QStringLiteral("\\ProgID"), at, progid}
             << Entry{clsid + QStringLiteral("\\Control"), QString(), QString()}
             << Entry{clsid + QStringLiteral("\\MiscStatus"), at, QStringLiteral("0")}
             << Entry{clsid + QStringLiteral("\\MiscStatus\\1"), at, QString::number(miscstatus)}
             << Entry{clsid + QStringLiteral("\\ToolboxBitmap32"), at,
                      QStringLiteral("%1, %2").arg(library).arg(c->toolboxbitmap)}
             << Entry{clsid + QStringLiteral("\\TypeLib"), at, typelib}
             << Entry{clsid + QStringLiteral("\\Version"), at, version};
    }
    const QString tl = QStringLiteral("TypeLib\\") + typelib + QLatin1Char('\\') + version;
    list << Entry{tl, at, QString::fromLatin1(libraryhelp)} << Entry{tl + QStringLiteral("\\0\\linux"), at, library}
         << Entry{tl + QStringLiteral("\\FLAGS"), at, QString::number(libraryflags)}
         << Entry{tl + QStringLiteral("\\HELPDIR"), at, QStringLiteral(".")};
    for (const ClassInfo *c : classes())
        for (const auto &[iid, name] : {std::pair{c->defaultiid, c->defaultname}, {c->eventiid, c->eventname}}) {
            const QString key = QStringLiteral("Interface\\") + iid.toString();
            list << Entry{key, at, QString::fromLatin1(name)} << Entry{key + QStringLiteral("\\TypeLib"), at, typelib}
                 << Entry{key + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), version};
        }
    return list;
}

Result changeregistration(bool add)
{
    const QString library = librarypath();
    if (library.isEmpty())
        return SELFREG_E_CLASS;
    const QString file = registrypath(library);
    RegistryFile registry;
    // A missing file loads as an empty registry; only a file that cannot be read or parsed fails
    // here.
    if (!registry.load(file))
        return SELFREG_E_CLASS;
    const QList<Entry> entries = registration(library);
    if (add) {
        for (const Entry &e : entries)
            e.name.isNull() ? registry.createkey(e.key) : registry.setvalue(e.key, e.name, e.data);
    } else {
        // Deepest first, so a key is empty when its turn comes.
        for (auto e = entries.crbegin(); e != entries.crend(); ++e) {
            if (!e->name.isNull())
                registry.removevalue(e->key, e->name);
            // A key that still holds other values or keys below it is kept, so entries that belong
            // to others survive unregistering.
            registry.removekeyifempty(e->key);
        }
    }
    // Once the last key is gone, save deletes the file rather than writing an empty one.
    return registry.save(file) ? S_OK : SELFREG_E_CLASS;
}

} // namespace
} // namespace keldo::quorin

using namespace keldo::com;

extern "C" Q_DECL_EXPORT Result DllCanUnloadNow()
{
    // S_FALSE while any control, factory reference or server lock is alive.
    return keldo::quorin::canunload() ? S_OK : S_FALSE;
}

extern "C" Q_DECL_EXPORT Result DllGetClassObject(const Guid *clsid, const Guid *iid, void **out)
{
    if (!clsid || !iid || !out)
        return E_POINTER;
    *out = nullptr;
    keldo::quorin::Factory *factory = keldo::quorin::factoryof(*clsid);
    // Only the five classes of this library have factories.
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    // This queryInterface's addRef counts the factory as a live object until the caller releases
    // it.
    return factory->queryInterface(*iid, out);
}

extern "C" Q_DECL_EXPORT Result DllRegisterServer()
{
    return keldo::quorin::changeregistration(true);
}

extern "C" Q_DECL_EXPORT Result DllUnregisterServer()
{
    return keldo::quorin::changeregistration(false);
}
