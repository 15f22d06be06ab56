#pragma once

// The small component-object model shared by the control library and its host: identities, results,
// a variant, reference-counted interfaces, dispatch by name or id, events, persistence in a property bag.
// Only this header (and registryfile.h) crosses the boundary; the host loads the library at run time.

#include <QDateTime>
#include <QList>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>

namespace keldo::com {

// ---- identities -------------------------------------------------------------------------------------

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    // Parses the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; anything else gives the null guid.
    static constexpr Guid parse(std::string_view text)
    {
        Guid g;
        if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-'
            || text[19] != '-' || text[24] != '-')
            return Guid{};
        bool ok = true;
        auto hex = [&](std::size_t from, std::size_t count) {
            std::uint32_t v = 0;
            for (std::size_t i = from; i < from + count; ++i) {
                const char c = text[i];
                int d = -1;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                else if (c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                if (d < 0)
                    ok = false;
                v = v * 16 + std::uint32_t(d < 0 ? 0 : d);
            }
            return v;
        };
        g.data1 = hex(1, 8);
        g.data2 = std::uint16_t(hex(10, 4));
        g.data3 = std::uint16_t(hex(15, 4));
        g.data4[0] = std::uint8_t(hex(20, 2));
        g.data4[1] = std::uint8_t(hex(22, 2));
        for (int i = 0; i < 6; ++i)
            g.data4[2 + i] = std::uint8_t(hex(25 + 2 * std::size_t(i), 2));
        return ok ? g : Guid{};
    }
    static Guid fromString(const QString &text)
    {
        const QByteArray latin = text.toLatin1();
        return parse(std::string_view(latin.constData(), std::size_t(latin.size())));
    }

    QString toString() const
    {
        return QStringLiteral("{%1-%2-%3-%4%5-%6%7%8%9%10%11}")
            .arg(data1, 8, 16, QLatin1Char('0'))
            .arg(data2, 4, 16, QLatin1Char('0'))
            .arg(data3, 4, 16, QLatin1Char('0'))
            .arg(data4[0], 2, 16, QLatin1Char('0'))
            .arg(data4[1], 2, 16, QLatin1Char('0'))
            .arg(data4[2], 2, 16, QLatin1Char('0'))
            .arg(data4[3], 2, 16, QLatin1Char('0'))
            .arg(data4[4], 2, 16, QLatin1Char('0'))
            .arg(data4[5], 2, 16, QLatin1Char('0'))
            .arg(data4[6], 2, 16, QLatin1Char('0'))
            .arg(data4[7], 2, 16, QLatin1Char('0'))
            .toUpper();
    }
    bool isNull() const { return *this == Guid{}; }
    friend constexpr bool operator==(const Guid &a, const Guid &b)
    {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.data4[i] != b.data4[i])
                return false;
        return true;
    }
};

// ---- results ----------------------------------------------------------------------------------------

using Result = std::int32_t;
using DispId = std::int32_t;

inline constexpr Result S_OK = 0;
inline constexpr Result S_FALSE = 1;
inline constexpr Result E_NOTIMPL = Result(0x80004001u);
inline constexpr Result E_NOINTERFACE = Result(0x80004002u);
inline constexpr Result E_POINTER = Result(0x80004003u);
inline constexpr Result E_FAIL = Result(0x80004005u);
inline constexpr Result E_INVALIDARG = Result(0x80070057u);
inline constexpr Result CLASS_E_NOAGGREGATION = Result(0x80040110u);
inline constexpr Result CLASS_E_CLASSNOTAVAILABLE = Result(0x80040111u);
inline constexpr Result CONNECT_E_NOCONNECTION = Result(0x80040200u);
inline constexpr Result CONNECT_E_CANNOTCONNECT = Result(0x80040202u);
inline constexpr Result SELFREG_E_TYPELIB = Result(0x80040200u);
inline constexpr Result SELFREG_E_CLASS = Result(0x80040201u);
inline constexpr Result DISP_E_MEMBERNOTFOUND = Result(0x80020003u);
inline constexpr Result DISP_E_TYPEMISMATCH = Result(0x80020005u);
inline constexpr Result DISP_E_UNKNOWNNAME = Result(0x80020006u);
inline constexpr Result DISP_E_OVERFLOW = Result(0x8002000Au);
inline constexpr Result DISP_E_BADPARAMCOUNT = Result(0x8002000Eu);
// A control's own run-time error "Overflow", as a caller of its property sees it.
inline constexpr Result CTL_E_OVERFLOW = Result(0x800A0006u);

constexpr bool succeeded(Result r)
{
    return r >= 0;
}
constexpr bool failed(Result r)
{
    return r < 0;
}

// ---- dates --------------------------------------------------------------------------------------------

// A date value counts days from 30 December 1899; for a negative value the fraction is still the time of
// day, counted forward from midnight.
inline const QDate oledateepoch{1899, 12, 30};

inline double tooledate(const QDateTime &t)
{
    const qint64 days = oledateepoch.daysTo(t.date());
    const double fraction = t.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

inline QDateTime fromoledate(double value)
{
    const double whole = std::trunc(value);
    const qint64 msecs = std::llround(std::fabs(value - whole) * 86400000.0);
    return QDateTime(oledateepoch.addDays(qint64(whole)), QTime(0, 0).addMSecs(int(msecs % 86400000)));
}

// ---- variant ------------------------------------------------------------------------------------------

enum class VarType : std::uint16_t { empty = 0, int16 = 2, single = 4, date = 7, boolean = 11 };

struct Variant {
    VarType type = VarType::empty;
    union {
        std::int16_t i2;
        float r4;
        double dt;
        bool b;
    };

    Variant() : dt(0) {}
    static Variant int16(std::int16_t v)
    {
        Variant x;
        x.type = VarType::int16;
        x.i2 = v;
        return x;
    }
    static Variant single(float v)
    {
        Variant x;
        x.type = VarType::single;
        x.r4 = v;
        return x;
    }
    static Variant date(double v)
    {
        Variant x;
        x.type = VarType::date;
        x.dt = v;
        return x;
    }
    static Variant boolean(bool v)
    {
        Variant x;
        x.type = VarType::boolean;
        x.b = v;
        return x;
    }

    // The value as a number; true counts as -1, as the platform's Boolean does.
    double number() const
    {
        switch (type) {
        case VarType::int16:
            return i2;
        case VarType::single:
            return r4;
        case VarType::date:
            return dt;
        case VarType::boolean:
            return b ? -1 : 0;
        case VarType::empty:
            break;
        }
        return 0;
    }

    // Converts to another type; numbers round half to even, and a number that does not fit is an overflow.
    Result convert(VarType to, Variant *out) const
    {
        const double n = number();
        switch (to) {
        case VarType::int16: {
            if (!std::isfinite(n))
                return DISP_E_OVERFLOW;
            const double r = std::nearbyint(n);
            if (r < -32768 || r > 32767)
                return DISP_E_OVERFLOW;
            *out = int16(std::int16_t(r));
            return S_OK;
        }
        case VarType::single:
            if (std::isfinite(n) && std::fabs(n) > 3.402823466e38)
                return DISP_E_OVERFLOW;
            *out = single(float(n));
            return S_OK;
        case VarType::date:
            *out = date(n);
            return S_OK;
        case VarType::boolean:
            *out = boolean(n != 0);
            return S_OK;
        case VarType::empty:
            break;
        }
        return DISP_E_TYPEMISMATCH;
    }

    friend bool operator==(const Variant &a, const Variant &b)
    {
        if (a.type == VarType::empty || b.type == VarType::empty)
            return a.type == b.type;
        return a.number() == b.number();
    }
};

// ---- interfaces ---------------------------------------------------------------------------------------

enum InvokeFlags : std::uint16_t { invokemethod = 1, invokepropertyget = 2, invokepropertyput = 4 };

class Unknown {
public:
    virtual Result queryInterface(const Guid &iid, void **out) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~Unknown() = default;
};

class ClassFactory : public Unknown {
public:
    virtual Result createInstance(Unknown *outer, const Guid &iid, void **out) = 0;
    virtual Result lockServer(bool lock) = 0;

protected:
    ~ClassFactory() = default;
};

// What a type library says about one member of an interface.
struct MemberInfo {
    const char *name;
    DispId id;
    enum Kind { property, method, event } kind;
    bool readable;
    bool writable;
    VarType type;        // of a property; empty for methods and events
    const char *help;    // nullptr when the member has none
    const char *argname; // the one argument of a method that takes one, else nullptr
    VarType argtype;

    // Whether a design surface lists it among the editable properties: read-only ones are hidden.
    constexpr bool browsable() const { return kind == property && writable; }
};

// What a type library says about one class.
struct ClassInfo {
    const char *name;
    Guid clsid;
    const char *defaultname;
    Guid defaultiid;
    const char *eventname;
    Guid eventiid;
    int toolboxbitmap;
    std::span<const MemberInfo> members;
    std::span<const MemberInfo> events;
};

class Dispatch : public Unknown {
public:
    // Looks a member up by name, without regard to case.
    virtual Result idOfName(const QString &name, DispId *id) = 0;
    virtual Result invoke(DispId id, std::uint16_t flags, std::span<const Variant> args, Variant *result) = 0;
    // The class description, or nullptr for an object without one (an event sink).
    virtual const ClassInfo *typeInfo() = 0;

protected:
    ~Dispatch() = default;
};

// Receives the names of changed properties, by dispatch id.
class PropertyNotifySink : public Unknown {
public:
    virtual Result onChanged(DispId id) = 0;

protected:
    ~PropertyNotifySink() = default;
};

// Connection points of a control: the class's event interface (the sink is a Dispatch whose invoke gets
// the event's id) and property-change notification (the sink is a PropertyNotifySink).
class ConnectionPoints : public Unknown {
public:
    virtual Result advise(const Guid &iid, Unknown *sink, std::uint32_t *cookie) = 0;
    virtual Result unadvise(std::uint32_t cookie) = 0;

protected:
    ~ConnectionPoints() = default;
};

// The container's bag of saved properties. Read answers E_INVALIDARG for a name it does not hold.
class PropertyBag {
public:
    virtual Result read(const QString &name, Variant *value) = 0;
    virtual Result write(const QString &name, const Variant &value) = 0;

protected:
    ~PropertyBag() = default;
};

class PersistPropertyBag : public Unknown {
public:
    virtual Result initNew() = 0;              // a newly placed control
    virtual Result load(PropertyBag *bag) = 0; // a control restored from a saved design
    virtual Result save(PropertyBag *bag) = 0;

protected:
    ~PersistPropertyBag() = default;
};

// What a container does to a control's face; sizes are in twips.
class Control : public Unknown {
public:
    virtual Result show() = 0;
    virtual Result resize(int width, int height) = 0;
    virtual Result size(int *width, int *height) = 0;

protected:
    ~Control() = default;
};

// The inner periodic clock of a counting control; ticks come on the thread that created it.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual void start(int periodms) = 0; // runs with this period, beginning a new period now
    virtual void stop() = 0;
    virtual int period() const = 0; // 0 while stopped
    virtual void ontick(std::function<void()> handler) = 0;
};

// Now, as a date value to the whole second.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// Lets a host (or a test) put its own clocks into a control; the control does not own them and the
// caller keeps them alive until the control is released. Passing nullptr goes back to the real clock.
class TimeHooks : public Unknown {
public:
    virtual Result setTickSource(TickSource *source) = 0;
    virtual Result setClock(Clock *clock) = 0;

protected:
    ~TimeHooks() = default;
};

inline constexpr Guid IID_Unknown = Guid::parse("{11526794-02F7-4E5E-9505-ED080FB000A5}");
inline constexpr Guid IID_ClassFactory = Guid::parse("{A9BDC1EF-B149-4725-99EE-D1B331E1CD81}");
inline constexpr Guid IID_Dispatch = Guid::parse("{898F440E-339C-4C75-A448-94675095EBD1}");
inline constexpr Guid IID_PropertyNotifySink = Guid::parse("{CD407AB7-CBE3-4261-9D08-8CAEF60E8995}");
inline constexpr Guid IID_ConnectionPoints = Guid::parse("{F6416154-3EC6-4923-88E5-779121F15F8C}");
inline constexpr Guid IID_PersistPropertyBag = Guid::parse("{A0DA517D-9999-4A00-858E-580F365BD1B2}");
inline constexpr Guid IID_Control = Guid::parse("{01F51E80-B0D1-4BC8-9530-31FFAF96A0F0}");
inline constexpr Guid IID_TimeHooks = Guid::parse("{487E04D4-51E8-4406-9B7B-6D94B67A9408}");

// The library's exports, resolved by name.
extern "C" {
using DllGetClassObjectFunction = Result (*)(const Guid *clsid, const Guid *iid, void **out);
using DllCanUnloadNowFunction = Result (*)();
using DllRegisterServerFunction = Result (*)();
using DllUnregisterServerFunction = Result (*)();
}

// ---- helpers ------------------------------------------------------------------------------------------

// Holds one reference and releases it when it goes.
template <class T> class Ref {
public:
    Ref() = default;
    explicit Ref(T *adopted) : p(adopted) {}
    Ref(const Ref &o) : p(o.p)
    {
        if (p)
            p->addRef();
    }
    Ref(Ref &&o) noexcept : p(o.p) { o.p = nullptr; }
    Ref &operator=(Ref o) noexcept
    {
        std::swap(p, o.p);
        return *this;
    }
    ~Ref()
    {
        if (p)
            p->release();
    }
    T *get() const { return p; }
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
    // For an out parameter: releases what is held and lends the slot.
    void **out()
    {
        *this = Ref();
        return reinterpret_cast<void **>(&p);
    }
    template <class U> Ref<U> query(const Guid &iid) const
    {
        Ref<U> r;
        if (p)
            p->queryInterface(iid, r.out());
        return r;
    }

private:
    T *p = nullptr;
};

// A property bag in memory, matching names without regard to case and keeping them in writing order.
class MemoryPropertyBag : public PropertyBag {
public:
    MemoryPropertyBag() = default;
    MemoryPropertyBag(std::initializer_list<std::pair<QString, Variant>> entries)
    {
        for (const auto &[name, value] : entries)
            MemoryPropertyBag::write(name, value);
    }

    Result read(const QString &name, Variant *value) override
    {
        const int i = indexOf(name);
        if (i < 0)
            return E_INVALIDARG;
        *value = entries[i].second;
        return S_OK;
    }
    Result write(const QString &name, const Variant &value) override
    {
        const int i = indexOf(name);
        if (i < 0)
            entries.append({name, value});
        else
            entries[i].second = value;
        return S_OK;
    }

    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    Variant value(const QString &name) const
    {
        const int i = indexOf(name);
        return i < 0 ? Variant() : entries[i].second;
    }
    QStringList names() const
    {
        QStringList list;
        for (const auto &e : entries)
            list << e.first;
        return list;
    }

private:
    int indexOf(const QString &name) const
    {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    QList<std::pair<QString, Variant>> entries;
};

} // namespace keldo::com
