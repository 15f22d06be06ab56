/*
 * Describes the five controls as constant tables. Helper functions build property and method
 * entries, and each class gets an array of members. A ClassInfo then binds the class name and its
 * underscore-prefixed interface names, each with a GUID, to a number, the members and any events.
 * classes() hands out all five records in one fixed order, and findmember looks up an entry by
 * dispatch id within a single class.
 */
#include "timers/typelibrary.h"

namespace keldo::quorin {

using com::Guid;
using com::MemberInfo;
using com::VarType;

namespace {

// Every property entry has the fourth flag set and no argument name or type; only writability,
// value type and optional help text vary.
constexpr MemberInfo property(const char *name, com::DispId id, bool writable, VarType type, const char *help = nullptr)
{
    return {name, id, MemberInfo::property, true, writable, type, help, nullptr, VarType::empty};
}

// A method entry has no value type or help; argname and argtype describe at most one parameter,
// and leaving them out gives a method without arguments, as DoWait, WaitStop, StartMe and StopMe
// use.
constexpr MemberInfo method(const char *name, com::DispId id, const char *argname = nullptr,
                            VarType argtype = VarType::empty)
{
    return {name, id, MemberInfo::method, false, false, VarType::empty, nullptr, argname, argtype};
}

// Shared by the Enabled property of all three timer classes.
constexpr const char *enabledhelp =
    "Returns or sets a value that determines whether a form or control can respond to user-generated events.";

// The one event, shared by STimer, MTimer and HTimer; Wait and SWatch pass an empty event list
// instead.
constexpr MemberInfo timerevents[] = {
    {"Timer", dispid::timerevent, MemberInfo::event, false, false, VarType::empty, nullptr, nullptr, VarType::empty},
};

// STimer's TimerLoop has the id that MTimer and HTimer give Timing, and the reverse, so each table
// must use its own dispid constants. The help strings count seconds here, and minutes and hours in
// the two tables below.
constexpr MemberInfo stimermembers[] = {
    property("Interval", dispid::stimerinterval, true, VarType::int16,
             "Returns or sets the number of seconds between calls to a STimer control's Timer event."),
    property("Value", dispid::stimervalue, true, VarType::int16,
             "Returns or sets the number of seconds since the last STimer control's Timer event."),
    property("Enabled", dispid::stimerenabled, true, VarType::boolean, enabledhelp),
    property("TimerLoop", dispid::stimertimerloop, true, VarType::boolean),
    property("Timing", dispid::stimertiming, false, VarType::boolean),
};

constexpr MemberInfo mtimermembers[] = {
    property("Interval", dispid::interval, true, VarType::int16,
             "Returns or sets the number of minutes between calls to a MTimer control's Timer event."),
    property("Value", dispid::value, true, VarType::int16,
             "Returns or sets the number of minutes since the last MTimer control's Timer event."),
    property("Enabled", dispid::enabled, true, VarType::boolean, enabledhelp),
    property("Timing", dispid::timing, false, VarType::boolean),
    property("TimerLoop", dispid::timerloop, true, VarType::boolean),
};

constexpr MemberInfo htimermembers[] = {
    property("Interval", dispid::interval, true, VarType::int16,
             "Returns or sets the number of hours between calls to a HTimer control's Timer event."),
    property("Value", dispid::value, true, VarType::int16,
             "Returns or sets the number of hours since the last HTimer control's Timer event."),
    property("Enabled", dispid::enabled, true, VarType::boolean, enabledhelp),
    property("Timing", dispid::timing, false, VarType::boolean),
    property("TimerLoop", dispid::timerloop, true, VarType::boolean),
};

// GoWait is the only member in these tables with a parameter: a date that stopwatch.cpp stores as
// the new WaitTime before waiting.
constexpr MemberInfo waitmembers[] = {
    property("WaitTime", dispid::waittime, true, VarType::date, "Wait period in Hours, Minutes, Seconds."),
    property("Waiting", dispid::waiting, false, VarType::boolean),
    method("DoWait", dispid::dowait),
    method("GoWait", dispid::gowait, "NewWaitTime", VarType::date),
    method("WaitStop", dispid::waitstop),
};

// Every SWatch property is read-only; the values change only through StartMe, StopMe and the
// running clock.
constexpr MemberInfo swatchmembers[] = {
    property("StartTime", dispid::starttime, false, VarType::date),
    property("StopTime", dispid::stoptime, false, VarType::date),
    property("TimeDiff", dispid::timediff, false, VarType::date),
    property("Timing", dispid::swatchtiming, false, VarType::boolean),
    method("StartMe", dispid::startme),
    method("StopMe", dispid::stopme),
};

} // namespace

const com::ClassInfo stimerclass{"STimer",   Guid::parse("{819C6B05-2E70-43FB-8B49-50F26DF3986B}"),
                                 "_STimer",  Guid::parse("{62A8AC4A-1F49-4A8B-B1C0-7E3575E3AD38}"),
                                 "__STimer", Guid::parse("{5C513E9D-F0BA-45B2-88DF-058B56894BD6}"),
                                 30004,      stimermembers,
                                 timerevents};

const com::ClassInfo mtimerclass{"MTimer",   Guid::parse("{8C21BD3D-15E6-4801-886D-8023AC1F02A8}"),
                                 "_MTimer",  Guid::parse("{244BBB28-0E72-416D-89CE-57BEC35DB737}"),
                                 "__MTimer", Guid::parse("{7888148F-12EB-476A-98CA-A1C0D32DF215}"),
                                 30003,      mtimermembers,
                                 timerevents};

const com::ClassInfo htimerclass{"HTimer",   Guid::parse("{56481926-3C0A-4EA4-8BAD-1B315AD4E905}"),
                                 "_HTimer",  Guid::parse("{D6ABB7DE-5CDC-4D8B-B3F9-7D84E83BA9B1}"),
                                 "__HTimer", Guid::parse("{58FDF4DC-39BE-4849-84FA-A08FCAED17BD}"),
                                 30002,      htimermembers,
                                 timerevents};

const com::ClassInfo waitclass{"Wait",   Guid::parse("{0039038B-24AB-423C-BE91-64B2EC9F02E1}"),
                               "_Wait",  Guid::parse("{C02E1865-54DC-4783-9D58-DDAA1BBEC36A}"),
                               "__Wait", Guid::parse("{0C2E1011-ED48-49DF-9BF6-DCB1EBE3561A}"),
                               30001,    waitmembers,
                               {}};

const com::ClassInfo swatchclass{"SWatch",   Guid::parse("{2BA1873A-1F74-46F4-BE25-15D1764208A1}"),
                                 "_SWatch",  Guid::parse("{C8293582-59A5-4C10-8105-9968E13C4EDB}"),
                                 "__SWatch", Guid::parse("{908A3B8B-5CE1-4F45-AE02-582778FA9492}"),
                                 30000,      swatchmembers,
                                 {}};

// A static array of pointers to the namespace-level records, so the returned span stays valid for
// the whole program.
std::span<const com::ClassInfo *const> classes()
{
    static const com::ClassInfo *const all[] = {&stimerclass, &mtimerclass, &htimerclass, &waitclass, &swatchclass};
    return all;
}

// Ids repeat across classes; for example, 0x68030003 is WaitTime, TimeDiff and Timing. Lookups are
// therefore always scoped to one class. Returns a pointer into the static table for the first
// match, or nullptr when the class has no such id.
const com::MemberInfo *findmember(const com::ClassInfo &info, com::DispId id)
{
    for (const MemberInfo &m : info.members)
        if (m.id == id)
            return &m;
    return nullptr;
}

} // namespace keldo::quorin
