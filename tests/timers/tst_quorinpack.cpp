// The control library as a host meets it: registration, creation by ProgID, dispatch ids, factories,
// unloading, the property bag and change notification.

#include "timerlibrary.h"
#include "timers/registryfile.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace keldo;
using namespace keldo::com;

namespace {

// "name=i2:1", "name=r4:120", "name=bool:false", "name=date:10" (seconds).
MemoryPropertyBag makebag(const QStringList &entries)
{
    // Turns entries in the "name=kind:text" form shown above into a bag. The name is everything
    // before the first '=', the kind runs from that '=' to the first ':', and the text is
    // everything after the first ':'. For example, "interval=i2:1" gives the name "interval", the
    // kind "i2" and the text "1". A kind not listed below still writes the default Variant under
    // the name.
    MemoryPropertyBag bag;
    for (const QString &e : entries) {
        const QString name = e.section('=', 0, 0);
        const QString kind = e.section('=', 1).section(':', 0, 0);
        const QString text = e.section(':', 1);
        // Stays as constructed unless one of the four kinds below matches.
        Variant v;
        if (kind == "i2")
            v = Variant::int16(std::int16_t(text.toInt()));
        else if (kind == "r4")
            v = Variant::single(text.toFloat());
        else if (kind == "bool")
            v = Variant::boolean(text == "true");
        else if (kind == "date")
            v = Variant::date(text.toDouble() / 86400);
        // Written under the name exactly as spelled, so rows can feed the controls lower-case,
        // capitalised or upper-case names.
        bag.write(name, v);
    }
    return bag;
}

// Inverse of makebag's notation, so that bag contents and property reads can be compared as plain
// strings such as "i2:1" or "bool:false".
QString show(const Variant &v)
{
    switch (v.type) {
    case VarType::int16:
        return QString("i2:%1").arg(v.i2);
    case VarType::single:
        // Printed through double, so 120.0f appears as "r4:120".
        return QString("r4:%1").arg(double(v.r4));
    case VarType::boolean:
        return v.b ? "bool:true" : "bool:false";
    case VarType::date:
        // Rounded to whole seconds, so the float error from storing a day fraction disappears:
        // 10/86400 of a day prints as "date:10".
        return QString("date:%1").arg(std::llround(v.dt * 86400));
    // An empty Variant breaks out of the switch and prints as "empty".
    case VarType::empty:
        break;
    }
    return "empty";
}

// Lists the bag in the order bag.names() gives. Comparisons such as {"Interval=r4:120",
// "Enabled=bool:false"} therefore depend on that order as well as on the values.
QStringList contents(const MemoryPropertyBag &bag)
{
    QStringList list;
    for (const QString &name : bag.names())
        list << name + "=" + show(bag.value(name));
    return list;
}

QByteArray readfile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so registerroundtrip can compare a
    // missing registry with a null "before".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for write truncates the file, so the bytes given become its whole content.
void writefile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The tests share one TimerLibrary for the whole run, and init() registers it again before each
// test, so a test may unregister it or damage its registry.
class TestQuorinpack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void registrationentries_data();
    void registrationentries();
    void registerroundtrip_data();
    void registerroundtrip();
    void unreadableregistrykept();
    void createbyprogid_data();
    void createbyprogid();
    void dispatchids_data();
    void dispatchids();
    void memberorder_data();
    void memberorder();
    void badcalls();
    void classfactory();
    void canunloadnow();
    void newcontrolsaves_data();
    void newcontrolsaves();
    void bagrestores_data();
    void bagrestores();
    void bagroundtrip();
    void changesreported_data();
    void changesreported();
    void fixedsize();
    void hostrefuses_data();
    void hostrefuses();

private:
    // Created in initTestCase and deleted in cleanupTestCase. The tests reach its registry file,
    // folder and library path through it.
    test::TimerLibrary *lib = nullptr;
};

void TestQuorinpack::initTestCase()
{
    lib = new test::TimerLibrary;
    // Registration must succeed once before any test runs, or the whole case stops here.
    QCOMPARE(lib->registerserver(), S_OK);
}

void TestQuorinpack::init()
{
    // Every test starts registered, whatever the previous one did to the registry.
    QCOMPARE(lib->registerserver(), S_OK);
}

void TestQuorinpack::cleanupTestCase()
{
    delete lib;
}

// One row per control class: its class id, its default and event interface ids, and the number
// paired with the library name under ToolboxBitmap32.
void TestQuorinpack::registrationentries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("clsid");
    QTest::addColumn<QString>("defaultiid");
    QTest::addColumn<QString>("eventiid");
    QTest::addColumn<int>("bitmap");
    QTest::newRow("STimer") << "STimer"
                            << "{819C6B05-2E70-43FB-8B49-50F26DF3986B}"
                            << "{62A8AC4A-1F49-4A8B-B1C0-7E3575E3AD38}"
                            << "{5C513E9D-F0BA-45B2-88DF-058B56894BD6}" << 30004;
    QTest::newRow("MTimer") << "MTimer"
                            << "{8C21BD3D-15E6-4801-886D-8023AC1F02A8}"
                            << "{244BBB28-0E72-416D-89CE-57BEC35DB737}"
                            << "{7888148F-12EB-476A-98CA-A1C0D32DF215}" << 30003;
    QTest::newRow("HTimer") << "HTimer"
                            << "{56481926-3C0A-4EA4-8BAD-1B315AD4E905}"
                            << "{D6ABB7DE-5CDC-4D8B-B3F9-7D84E83BA9B1}"
                            << "{58FDF4DC-39BE-4849-84FA-A08FCAED17BD}" << 30002;
    QTest::newRow("Wait") << "Wait"
                          << "{0039038B-24AB-423C-BE91-64B2EC9F02E1}"
                          << "{C02E1865-54DC-4783-9D58-DDAA1BBEC36A}"
                          << "{0C2E1011-ED48-49DF-9BF6-DCB1EBE3561A}" << 30001;
    QTest::newRow("SWatch") << "SWatch"
                            << "{2BA1873A-1F74-46F4-BE25-15D1764208A1}"
                            << "{C8293582-59A5-4C10-8105-9968E13C4EDB}"
                            << "{908A3B8B-5CE1-4F45-AE02-582778FA9492}" << 30000;
}

// Reads back the registry file the library wrote and checks every key a host looks up for one
// class. The chain runs from ProgID to CLSID and back, then to the server path, the control flags,
// the type library and the interface names.
void TestQuorinpack::registrationentries()
{
    QFETCH(QString, name);
    QFETCH(QString, clsid);
    QFETCH(QString, defaultiid);
    QFETCH(QString, eventiid);
    QFETCH(int, bitmap);
    RegistryFile reg;
    // If the file cannot be parsed, the test stops before any lookup.
    QVERIFY(reg.load(lib->registry()));
    const QString progid = "Quorin_Timers." + name;
    const QString key = "CLSID\\" + clsid;
    const QString library = "Quorinpack.ocx"; // relative to the registry file's folder
    const QString libid = "{31946E9C-3E50-4A83-9710-EB0019066670}";
    QCOMPARE(reg.value(progid + "\\CLSID"), clsid);
    QCOMPARE(reg.value(key + "\\ProgID"), progid);
    QCOMPARE(reg.value(key + "\\InprocServer32"), library);
    QVERIFY(reg.haskey(key + "\\Control"));
    QCOMPARE(reg.value(key + "\\MiscStatus\\1"), QString::number(0x24591));
    // Joins the library name and the row's number, so MTimer expects "Quorinpack.ocx, 30003".
    QCOMPARE(reg.value(key + "\\ToolboxBitmap32"), QString("%1, %2").arg(library).arg(bitmap));
    QCOMPARE(reg.value(key + "\\TypeLib"), libid);
    QCOMPARE(reg.value(key + "\\Version"), QString("7.0"));
    // The default interface is named "_" plus the class and the event interface "__" plus the
    // class, for example "_MTimer" and "__MTimer".
    QCOMPARE(reg.value("Interface\\" + defaultiid), "_" + name);
    QCOMPARE(reg.value("Interface\\" + eventiid), "__" + name);
    QCOMPARE(reg.value("Interface\\" + eventiid + "\\TypeLib"), libid);
    QCOMPARE(reg.value("TypeLib\\" + libid + "\\7.0"), QString("Quorin Timers"));
    QCOMPARE(reg.value("TypeLib\\" + libid + "\\7.0\\FLAGS"), QString("2"));
    // The type library's path is registered under the "linux" platform key, relative like the
    // server path.
    QCOMPARE(reg.value("TypeLib\\" + libid + "\\7.0\\0\\linux"), library);
    QCOMPARE(reg.value("TypeLib\\" + libid + "\\7.0\\HELPDIR"), QString("."));
}

// A null array means no file at all. The second row holds entries the library must keep untouched:
// another class, a key under the same type library id at another version, and escaped quote and
// backslash characters.
void TestQuorinpack::registerroundtrip_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::newRow("no registry file") << QByteArray();
    QTest::newRow("other entries, one under the same type library")
        << QByteArray("[Other.Thing]\n@=\"Thing\"\n\n"
                      "[Other.Thing\\CLSID]\n@=\"{00000000-0000-0000-0000-000000000001}\"\n\n"
                      "[TypeLib\\{31946E9C-3E50-4A83-9710-EB0019066670}\\6.0]\n@=\"an older version\"\n"
                      "\"Note\"=\"quote \\\" and backslash \\\\\"\n\n");
}

void TestQuorinpack::registerroundtrip()
{
    QFETCH(QByteArray, before);
    // Unregisters and deletes the file first, so the row's "before" is all the file holds when
    // registration runs.
    QCOMPARE(lib->unregisterserver(), S_OK);
    QFile::remove(lib->registry());
    // isNull, not isEmpty, is what separates "no file" from "an empty file".
    if (!before.isNull())
        writefile(lib->registry(), before);

    QCOMPARE(lib->registerserver(), S_OK);
    const QByteArray registered = readfile(lib->registry());
    // Registration adds after the existing bytes and changes none of them. With a null "before",
    // startsWith is always true.
    QVERIFY(registered.startsWith(before));
    QVERIFY(registered.contains("Quorin_Timers.MTimer"));
    QVERIFY(lib->create("Quorin_Timers.MTimer"));
    // Registering again, even with a control alive, must leave the file byte for byte the same,
    // with no repeated entries.
    QCOMPARE(lib->registerserver(), S_OK);
    QCOMPARE(readfile(lib->registry()), registered);

    QCOMPARE(lib->unregisterserver(), S_OK);
    // Unregistering deletes the file only when there was none before. Otherwise it restores the
    // earlier bytes exactly.
    QCOMPARE(QFile::exists(lib->registry()), !before.isNull());
    QCOMPARE(readfile(lib->registry()), before);
    QString error;
    // Once unregistered, a host looking in the library's folder cannot find the ProgID and must
    // say so.
    QVERIFY(!ControlHost::create("Quorin_Timers.MTimer", nullptr, &error, lib->folder()));
    QVERIFY(error.contains("not registered"));
}

void TestQuorinpack::unreadableregistrykept()
{
    // A registry the library cannot read is left as it is, and the registration says it failed.
    const QByteArray damaged("[Other.Thing]\n@=\"Thing\"\nnot an entry\n");
    // The third line is neither a key header nor a value, so the file cannot be parsed.
    writefile(lib->registry(), damaged);
    // Both directions fail with the same code and neither touches the file.
    QCOMPARE(lib->registerserver(), SELFREG_E_CLASS);
    QCOMPARE(readfile(lib->registry()), damaged);
    QCOMPARE(lib->unregisterserver(), SELFREG_E_CLASS);
    QCOMPARE(readfile(lib->registry()), damaged);
    // Removed because init() registers again before the next test, and that would fail on this
    // file.
    QFile::remove(lib->registry());
}

// Same classes and ids as registrationentries, used here to check what a created control reports
// about itself.
void TestQuorinpack::createbyprogid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("clsid");
    QTest::addColumn<QString>("defaultiid");
    QTest::newRow("STimer") << "STimer"
                            << "{819C6B05-2E70-43FB-8B49-50F26DF3986B}"
                            << "{62A8AC4A-1F49-4A8B-B1C0-7E3575E3AD38}";
    QTest::newRow("MTimer") << "MTimer"
                            << "{8C21BD3D-15E6-4801-886D-8023AC1F02A8}"
                            << "{244BBB28-0E72-416D-89CE-57BEC35DB737}";
    QTest::newRow("HTimer") << "HTimer"
                            << "{56481926-3C0A-4EA4-8BAD-1B315AD4E905}"
                            << "{D6ABB7DE-5CDC-4D8B-B3F9-7D84E83BA9B1}";
    QTest::newRow("Wait") << "Wait"
                          << "{0039038B-24AB-423C-BE91-64B2EC9F02E1}"
                          << "{C02E1865-54DC-4783-9D58-DDAA1BBEC36A}";
    QTest::newRow("SWatch") << "SWatch"
                            << "{2BA1873A-1F74-46F4-BE25-15D1764208A1}"
                            << "{C8293582-59A5-4C10-8105-9968E13C4EDB}";
}

// Creates each class by ProgID, checks the name and class id in its type info, and checks which
// interface ids it answers to.
void TestQuorinpack::createbyprogid()
{
    QFETCH(QString, name);
    QFETCH(QString, clsid);
    QFETCH(QString, defaultiid);
    auto host = lib->create("Quorin_Timers." + name);
    QVERIFY(host);
    const ClassInfo *info = host->dispatch()->typeInfo();
    QVERIFY(info);
    QCOMPARE(QString(info->name), name);
    QCOMPARE(info->clsid.toString(), clsid);
    Ref<Dispatch> viadefault;
    QCOMPARE(host->dispatch()->queryInterface(Guid::fromString(defaultiid), viadefault.out()), S_OK);
    // The default interface is the same object as the dispatch, not a separate wrapper.
    QCOMPARE(viadefault.get(), host->dispatch());
    Ref<Unknown> other;
    // A class id is not an interface id: the query is refused and leaves the out reference null.
    QCOMPARE(host->dispatch()->queryInterface(Guid::fromString(clsid), other.out()), E_NOINTERFACE);
    QVERIFY(!other);
}

// Expected dispatch ids, spelled out per class. STimer gives TimerLoop 0x68030003 and Timing
// 0x68030002, while MTimer and HTimer swap the two. Access is "rw" for read-write properties, "r"
// for read-only ones and "method" for methods.
void TestQuorinpack::dispatchids_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("access"); // rw, r, method
    const struct {
        const char *name, *member;
        unsigned id;
        const char *access;
    } rows[] = {
        {"STimer", "Interval", 0x68030006, "rw"},    {"STimer", "Value", 0x68030005, "rw"},
        {"STimer", "Enabled", 0x68030004, "rw"},     {"STimer", "TimerLoop", 0x68030003, "rw"},
        {"STimer", "Timing", 0x68030002, "r"},       {"MTimer", "Interval", 0x68030006, "rw"},
        {"MTimer", "Value", 0x68030005, "rw"},       {"MTimer", "Enabled", 0x68030004, "rw"},
        {"MTimer", "Timing", 0x68030003, "r"},       {"MTimer", "TimerLoop", 0x68030002, "rw"},
        {"HTimer", "Interval", 0x68030006, "rw"},    {"HTimer", "Value", 0x68030005, "rw"},
        {"HTimer", "Enabled", 0x68030004, "rw"},     {"HTimer", "Timing", 0x68030003, "r"},
        {"HTimer", "TimerLoop", 0x68030002, "rw"},   {"Wait", "WaitTime", 0x68030003, "rw"},
        {"Wait", "Waiting", 0x68030002, "r"},        {"Wait", "DoWait", 0x60030004, "method"},
        {"Wait", "GoWait", 0x60030005, "method"},    {"Wait", "WaitStop", 0x6003000A, "method"},
        {"SWatch", "StartTime", 0x68030005, "r"},    {"SWatch", "StopTime", 0x68030004, "r"},
        {"SWatch", "TimeDiff", 0x68030003, "r"},     {"SWatch", "Timing", 0x68030002, "r"},
        {"SWatch", "StartMe", 0x60030008, "method"}, {"SWatch", "StopMe", 0x60030009, "method"},
    };
    for (const auto &r : rows)
        QTest::addRow("%s.%s", r.name, r.member) << r.name << r.member << int(r.id) << r.access;
}

// Checks each member's id lookup, whether it is browsable, and how it answers a property get
// followed by a put.
void TestQuorinpack::dispatchids()
{
    QFETCH(QString, name);
    QFETCH(QString, member);
    QFETCH(int, id);
    QFETCH(QString, access);
    auto host = lib->create("Quorin_Timers." + name);
    QVERIFY(host);
    Dispatch *d = host->dispatch();
    // Name lookup must ignore case, so "Interval", "interval" and "INTERVAL" all give the same id.
    for (const QString &spelling : {member, member.toLower(), member.toUpper()}) {
        DispId found = 0;
        QCOMPARE(d->idOfName(spelling, &found), S_OK);
        QCOMPARE(found, id);
    }
    const MemberInfo *info = nullptr;
    // Finds the member's entry in the type info by id.
    for (const MemberInfo &m : d->typeInfo()->members)
        if (m.id == id)
            info = &m;
    QVERIFY(info);
    // Only read-write properties are browsable. Read-only properties and methods are not.
    QCOMPARE(info->browsable(), access == "rw");
    if (access == "method")
        return;
    Variant value;
    QCOMPARE(d->invoke(id, invokepropertyget, {}, &value), S_OK);
    // Writes back the value just read, so a successful put changes nothing. Read-only properties
    // refuse with DISP_E_MEMBERNOTFOUND.
    const Result put = d->invoke(id, invokepropertyput, std::span<const Variant>(&value, 1), nullptr);
    QCOMPARE(put, access == "rw" ? S_OK : DISP_E_MEMBERNOTFOUND);
}

// Members are listed in type info order. Events are written as "name=id", so "Timer=1" means one
// event named Timer with id 1, and Wait and SWatch have none.
void TestQuorinpack::memberorder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("STimer") << "STimer" << QStringList{"Interval", "Value", "Enabled", "TimerLoop", "Timing"}
                            << QStringList{"Timer=1"};
    QTest::newRow("MTimer") << "MTimer" << QStringList{"Interval", "Value", "Enabled", "Timing", "TimerLoop"}
                            << QStringList{"Timer=1"};
    QTest::newRow("HTimer") << "HTimer" << QStringList{"Interval", "Value", "Enabled", "Timing", "TimerLoop"}
                            << QStringList{"Timer=1"};
    QTest::newRow("Wait") << "Wait" << QStringList{"WaitTime", "Waiting", "DoWait", "GoWait", "WaitStop"}
                          << QStringList{};
    QTest::newRow("SWatch") << "SWatch"
                            << QStringList{"StartTime", "StopTime", "TimeDiff", "Timing", "StartMe", "StopMe"}
                            << QStringList{};
}

// Checks member and event order and the interface names. It also checks that hooking a handler to
// "timer", in lower case, succeeds only for classes that have an event.
void TestQuorinpack::memberorder()
{
    QFETCH(QString, name);
    QFETCH(QStringList, members);
    QFETCH(QStringList, events);
    auto host = lib->create("Quorin_Timers." + name);
    QVERIFY(host);
    const ClassInfo *info = host->dispatch()->typeInfo();
    QStringList foundmembers, foundevents;
    for (const MemberInfo &m : info->members)
        foundmembers << m.name;
    for (const MemberInfo &e : info->events)
        foundevents << QString("%1=%2").arg(e.name).arg(e.id);
    QCOMPARE(foundmembers, members);
    QCOMPARE(foundevents, events);
    QCOMPARE(QString(info->defaultname), "_" + name);
    QCOMPARE(QString(info->eventname), "__" + name);
    QCOMPARE(host->onevent("timer", [] {}), !events.isEmpty());
}

void TestQuorinpack::badcalls()
{
    auto wait = lib->create("Quorin_Timers.Wait");
    auto mtimer = lib->create("Quorin_Timers.MTimer");
    QVERIFY(wait && mtimer);
    DispId id = 0;
    // A name one letter short is unknown, not matched as a prefix.
    QCOMPARE(mtimer->dispatch()->idOfName("Interva", &id), DISP_E_UNKNOWNNAME);
    // 0x68030007 is one above Interval's id and belongs to no member.
    QCOMPARE(mtimer->dispatch()->invoke(0x68030007, invokepropertyget, {}, nullptr), DISP_E_MEMBERNOTFOUND);
    // GoWait takes exactly one argument.
    QCOMPARE(wait->dispatch()->invoke(0x60030005, invokemethod, {}, nullptr), DISP_E_BADPARAMCOUNT);
    // A 16-bit property refuses a number it cannot hold, and keeps its value.
    QVERIFY(mtimer->setproperty("Interval", Variant::int16(5)));
    // 40000 is above the int16 maximum of 32767, so the write is refused.
    QVERIFY(!mtimer->setproperty("Interval", Variant::single(40000.f)));
    QCOMPARE(mtimer->property("Interval").i2, std::int16_t(5));
    QString error;
    // Timing is read-only, and the error text names the property that refused.
    QVERIFY(!mtimer->setproperty("Timing", Variant::boolean(true), &error));
    QVERIFY(error.contains("Timing"));
}

void TestQuorinpack::classfactory()
{
    // The control's class id, and a second id that differs from it only in its last digit.
    const Guid mtimer = Guid::parse("{8C21BD3D-15E6-4801-886D-8023AC1F02A8}");
    const Guid unknown = Guid::parse("{8C21BD3D-15E6-4801-886D-8023AC1F02A9}");
    // Set to a non-null value first, so the next check proves that a failed lookup clears it.
    void *out = reinterpret_cast<void *>(1);
    QCOMPARE(lib->getclassobject(&unknown, &IID_ClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    QVERIFY(!out);
    // The type library's id is not a class either.
    const Guid libid = Guid::parse("{31946E9C-3E50-4A83-9710-EB0019066670}");
    QCOMPARE(lib->getclassobject(&libid, &IID_ClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    // A known class gives out only its class factory, not the control's own interface.
    QCOMPARE(lib->getclassobject(&mtimer, &IID_Dispatch, &out), E_NOINTERFACE);

    Ref<ClassFactory> factory;
    QCOMPARE(lib->getclassobject(&mtimer, &IID_ClassFactory, factory.out()), S_OK);
    Ref<Dispatch> control;
    // Passing any outer object asks for aggregation, which the factory refuses, leaving the
    // control null.
    QCOMPARE(factory->createInstance(factory.get(), IID_Dispatch, control.out()), CLASS_E_NOAGGREGATION);
    QVERIFY(!control);
    // The factory makes controls only, so asking it for a factory interface fails.
    QCOMPARE(factory->createInstance(nullptr, IID_ClassFactory, control.out()), E_NOINTERFACE);
    QCOMPARE(factory->createInstance(nullptr, IID_Dispatch, control.out()), S_OK);
    // A control made through the factory is the same class the factory was fetched for.
    QCOMPARE(QString(control->typeInfo()->name), QString("MTimer"));
}

// The library may unload only when no control, factory or lock is alive.
void TestQuorinpack::canunloadnow()
{
    QCOMPARE(lib->canunloadnow(), S_OK);
    {
        // The host lives only inside this block, so its destruction at the closing brace must free
        // the library.
        auto host = lib->create("Quorin_Timers.SWatch");
        QVERIFY(host);
        QCOMPARE(lib->canunloadnow(), S_FALSE);
    }
    QCOMPARE(lib->canunloadnow(), S_OK);

    const Guid wait = Guid::parse("{0039038B-24AB-423C-BE91-64B2EC9F02E1}");
    Ref<ClassFactory> factory;
    QCOMPARE(lib->getclassobject(&wait, &IID_ClassFactory, factory.out()), S_OK);
    QCOMPARE(lib->canunloadnow(), S_FALSE); // a held factory keeps the library
    QCOMPARE(factory->lockServer(true), S_OK);
    // Dropping the factory reference alone does not free the library while the lock is held.
    factory = Ref<ClassFactory>();
    QCOMPARE(lib->canunloadnow(), S_FALSE); // and so does a lock
    QCOMPARE(lib->getclassobject(&wait, &IID_ClassFactory, factory.out()), S_OK);
    // The lock is released through a new factory. Locks belong to the library, not to one factory
    // object.
    QCOMPARE(factory->lockServer(false), S_OK);
    factory = Ref<ClassFactory>();
    QCOMPARE(lib->canunloadnow(), S_OK);
}

void TestQuorinpack::newcontrolsaves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("saved");
    // Interval and Value equal their bag defaults of 0; Enabled and TimerLoop differ from theirs of true.
    QTest::newRow("STimer") << "STimer" << QStringList{"TimerLoop=bool:false"};
    QTest::newRow("MTimer") << "MTimer" << QStringList{"Enabled=bool:false", "TimerLoop=bool:false"};
    QTest::newRow("HTimer") << "HTimer" << QStringList{"Enabled=bool:false", "TimerLoop=bool:false"};
    QTest::newRow("Wait") << "Wait" << QStringList{};
    QTest::newRow("SWatch") << "SWatch" << QStringList{};
}

// Saving a control fresh from creation writes only the properties that differ from their bag
// defaults. That gives the rows above, and nothing at all for Wait and SWatch.
void TestQuorinpack::newcontrolsaves()
{
    QFETCH(QString, name);
    QFETCH(QStringList, saved);
    auto host = lib->create("Quorin_Timers." + name);
    QVERIFY(host);
    Ref<PersistPropertyBag> persist;
    // Saving goes through the persistence interface queried from the control, as a host would do
    // it.
    QCOMPARE(host->dispatch()->queryInterface(IID_PersistPropertyBag, persist.out()), S_OK);
    MemoryPropertyBag bag;
    QCOMPARE(persist->save(&bag), S_OK);
    QCOMPARE(contents(bag), saved);
}

void TestQuorinpack::bagrestores_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("bag");
    QTest::addColumn<QStringList>("expected"); // property=value as read through dispatch

    // What the main window's saved design must read back as: a one-unit interval, stopped and not
    // repeating.
    const QStringList mainwindow{"Interval=i2:1", "Value=i2:0", "Enabled=bool:false", "TimerLoop=bool:false",
                                 "Timing=bool:false"};
    QTest::newRow("MTimer, the main window's lower-case names")
        << "MTimer" << QStringList{"interval=i2:1", "enabled=bool:false", "timerloop=bool:false"} << mainwindow;
    QTest::newRow("MTimer, capitalised names")
        << "MTimer" << QStringList{"Interval=i2:1", "Enabled=bool:false", "TimerLoop=bool:false"} << mainwindow;
    // With nothing in the bag every property takes its bag default, so the control starts enabled
    // and repeating.
    QTest::newRow("MTimer, empty bag comes up enabled and repeating")
        << "MTimer" << QStringList{}
        << QStringList{"Interval=i2:0", "Value=i2:0", "Enabled=bool:true", "TimerLoop=bool:true", "Timing=bool:false"};
    QTest::newRow("STimer, value kept while enabled")
        << "STimer" << QStringList{"INTERVAL=i2:10", "value=i2:4"}
        << QStringList{"Interval=i2:10", "Value=i2:4", "Enabled=bool:true", "TimerLoop=bool:true", "Timing=bool:false"};
    // When Enabled is false, Value is read back as 0 even though the bag holds 4.
    QTest::newRow("STimer, value cleared when disabled")
        << "STimer" << QStringList{"Interval=i2:10", "Value=i2:4", "Enabled=bool:false"}
        << QStringList{"Interval=i2:10", "Value=i2:0", "Enabled=bool:false", "TimerLoop=bool:true",
                       "Timing=bool:false"};
    // HTimer's bag holds minutes as r4 while the property reads hours: 150 reads as Interval 2 and
    // 60 as Value 1.
    QTest::newRow("HTimer, minutes read back as hours")
        << "HTimer" << QStringList{"interval=r4:150", "value=r4:60"}
        << QStringList{"Interval=i2:2", "Value=i2:1", "Enabled=bool:true", "TimerLoop=bool:true", "Timing=bool:false"};
    // WaitTime is stored as a date. The row gives 10 seconds, and show() prints it back as
    // "date:10".
    QTest::newRow("Wait, 10 seconds") << "Wait" << QStringList{"waittime=date:10"}
                                      << QStringList{"WaitTime=date:10", "Waiting=bool:false"};
    QTest::newRow("Wait, absent") << "Wait" << QStringList{} << QStringList{"WaitTime=date:0", "Waiting=bool:false"};
}

// Creates the control from the row's bag and reads every property named in "expected" through
// dispatch, in that order.
void TestQuorinpack::bagrestores()
{
    QFETCH(QString, name);
    QFETCH(QStringList, bag);
    QFETCH(QStringList, expected);
    MemoryPropertyBag saved = makebag(bag);
    auto host = lib->create("Quorin_Timers." + name, &saved);
    QVERIFY(host);
    QStringList read;
    for (const QString &entry : expected) {
        const QString property = entry.section('=', 0, 0);
        read << property + "=" + show(host->property(property));
    }
    QCOMPARE(read, expected);
}

void TestQuorinpack::bagroundtrip()
{
    auto htimer = lib->create("Quorin_Timers.HTimer");
    QVERIFY(htimer);
    // Two hours, which the bag must hold as r4:120.
    QVERIFY(htimer->setproperty("Interval", Variant::int16(2)));
    QVERIFY(htimer->setproperty("TimerLoop", Variant::boolean(true)));
    MemoryPropertyBag bag;
    Ref<PersistPropertyBag> persist;
    QCOMPARE(htimer->dispatch()->queryInterface(IID_PersistPropertyBag, persist.out()), S_OK);
    QCOMPARE(persist->save(&bag), S_OK);
    // Hours are stored as minutes; TimerLoop true is the bag default and is not stored.
    QCOMPARE(contents(bag), (QStringList{"Interval=r4:120", "Enabled=bool:false"}));

    // A control created from the saved bag must read the same values back: Interval 2, TimerLoop
    // back at its default of true, and Enabled false.
    auto again = lib->create("Quorin_Timers.HTimer", &bag);
    QVERIFY(again);
    QCOMPARE(again->property("Interval").i2, std::int16_t(2));
    QCOMPARE(again->property("TimerLoop").b, true);
    QCOMPARE(again->property("Enabled").b, false);
}

// Each row sets one property on a control, in varied case. An empty property instead means calling
// Show, which must report Value.
void TestQuorinpack::changesreported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property"); // empty: Show
    QTest::addColumn<QString>("value");    // as in a bag entry, without the name
    QTest::newRow("Interval") << "MTimer"
                              << "interval"
                              << "i2:3";
    QTest::newRow("Value") << "STimer"
                           << "VALUE"
                           << "i2:3";
    QTest::newRow("Enabled") << "HTimer"
                             << "Enabled"
                             << "bool:true";
    QTest::newRow("TimerLoop") << "STimer"
                               << "TimerLoop"
                               << "bool:true";
    QTest::newRow("WaitTime") << "Wait"
                              << "WaitTime"
                              << "date:5";
    QTest::newRow("Show reports Value") << "MTimer"
                                        << ""
                                        << "";
}

// Sets one property and checks that exactly one change is reported, under the member's own
// spelling.
void TestQuorinpack::changesreported()
{
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QString, value);
    auto host = lib->create("Quorin_Timers." + name);
    QVERIFY(host);
    QStringList changed;
    host->onpropertychanged([&](const QString &p) { changed << p; });
    // An empty property means the Show row, which goes through the control interface instead of a
    // property write.
    if (property.isEmpty()) {
        Ref<Control> control;
        QCOMPARE(host->dispatch()->queryInterface(IID_Control, control.out()), S_OK);
        QCOMPARE(control->show(), S_OK);
        QCOMPARE(changed, QStringList{"Value"});
        return;
    }
    // Reuses makebag under a throwaway name "x" to build the row's Variant from its "kind:text"
    // form.
    const MemoryPropertyBag bag = makebag({"x=" + value});
    QVERIFY(host->setproperty(property, bag.value("x")));
    const MemberInfo *m = nullptr;
    // Looks up the member's own spelling ignoring case, so setting "interval" must report
    // "Interval".
    for (const MemberInfo &candidate : host->dispatch()->typeInfo()->members)
        if (property.compare(candidate.name, Qt::CaseInsensitive) == 0)
            m = &candidate;
    QVERIFY(m);
    QCOMPARE(changed, QStringList{m->name});
    // Reading reports nothing.
    host->property(property);
    // The single report from the write is still the only one after the read.
    QCOMPARE(changed.size(), 1);
}

// Wait keeps a fixed size: a request for 2000 by 15 still reads back as 420 by 420.
void TestQuorinpack::fixedsize()
{
    auto host = lib->create("Quorin_Timers.Wait");
    QVERIFY(host);
    Ref<Control> control;
    QCOMPARE(host->dispatch()->queryInterface(IID_Control, control.out()), S_OK);
    int w = 0, h = 0;
    QCOMPARE(control->resize(2000, 15), S_OK);
    QCOMPARE(control->size(&w, &h), S_OK);
    QCOMPARE(w, 420);
    QCOMPARE(h, 420);
}

void TestQuorinpack::hostrefuses_data()
{
    QTest::addColumn<QString>("registry"); // %1: the library copy, %2: a library outside the folder
    QTest::addColumn<QString>("link");     // a link made inside the folder to the outside library, or empty
    QTest::addColumn<QString>("reason");
    // Template registry naming MTimer's class and a server path of %1. Each row fills %1 through
    // arg(), either with a path or with a placeholder that hostrefuses() replaces later.
    const QString entry = "[Quorin_Timers.MTimer\\CLSID]\n@=\"{8C21BD3D-15E6-4801-886D-8023AC1F02A8}\"\n\n"
                          "[CLSID\\{8C21BD3D-15E6-4801-886D-8023AC1F02A8}\\InprocServer32]\n@=\"%1\"\n\n";
    QTest::newRow("no registry") << QString() << QString() << "not registered";
    // A line that is no entry makes the whole file unreadable, and the error names the line where
    // parsing failed.
    QTest::newRow("unreadable registry") << "[Quorin_Timers.MTimer\\CLSID]\ngarbage\n" << QString() << "line 2";
    QTest::newRow("other class only") << "[Quorin_Timers.STimer\\CLSID]\n@=\"{819C6B05-2E70-43FB-8B49-50F26DF3986B}\"\n"
                                      << QString() << "not registered";
    QTest::newRow("no server path") << "[Quorin_Timers.MTimer\\CLSID]\n@=\"{8C21BD3D-15E6-4801-886D-8023AC1F02A8}\"\n"
                                    << QString() << "No library";
    // arg("%2") leaves the placeholder in place, and hostrefuses() later replaces it with the
    // outside copy's path.
    QTest::newRow("library outside the folder") << entry.arg("%2") << QString() << "not inside";
    // The path points inside the folder, but to a link whose target lies outside, so the host must
    // check where the link leads.
    QTest::newRow("link inside to a library outside") << entry.arg("%1/elsewhere.ocx") << "elsewhere.ocx"
                                                      << "not inside";
    // The path starts inside the folder but climbs out of it through "..".
    QTest::newRow("climbing out of the folder") << entry.arg("%1/../Quorinpack.ocx") << QString() << "not inside";
    QTest::newRow("missing library") << entry.arg("%1/gone.ocx") << QString() << "does not exist";
}

// Builds a "program" folder under a temporary directory, writes the row's registry into it, and
// expects creation to fail with the row's reason in the error text.
void TestQuorinpack::hostrefuses()
{
    QFETCH(QString, registry);
    QFETCH(QString, link);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString folder = dir.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    // A real library one level up: outside the folder, so never to be loaded.
    const QString outside = dir.filePath("Quorinpack.ocx");
    // The outside copy is a real library one level above the folder, so only the folder check can
    // keep the host from loading it.
    QVERIFY(QFile::copy(lib->path(), outside));
    if (!link.isEmpty())
        QVERIFY(QFile::link(outside, folder + "/" + link));
    if (!registry.isNull())
        writefile(folder + "/components.reg", QString(registry).replace("%1", folder).replace("%2", outside).toUtf8());
    QString error;
    QVERIFY(!ControlHost::create("Quorin_Timers.MTimer", nullptr, &error, folder));
    // The error must contain the row's reason, and the full message is printed if it does not.
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// Starts the tests without a GUI application.
QTEST_GUILESS_MAIN(TestQuorinpack)
#include "tst_quorinpack.moc"
