/*
 * Declares the library's identity constants, the dispatch ids of each control's members, the five
 * ClassInfo records defined in typelibrary.cpp, and the two lookups over them.
 */
#pragma once

// The identities and members of the five controls: what a type library would describe.

#include "timers/component.h"

namespace keldo::quorin {

inline constexpr const char *libraryname = "Quorin_Timers";
inline constexpr const char *libraryhelp = "Quorin Timers";
inline constexpr com::Guid libid = com::Guid::parse("{31946E9C-3E50-4A83-9710-EB0019066670}");
// Library version 7.0, given as separate major and minor parts.
inline constexpr int versionmajor = 7;
inline constexpr int versionminor = 0;
inline constexpr int libraryflags = 2; // a control library
inline constexpr int miscstatus = 0x24591;
inline constexpr int controlsize = 420; // twips, both ways

namespace dispid {
// Id of the Timer event in the shared event table; it is the only id outside the 0x6003 and 0x6803
// ranges.
inline constexpr com::DispId timerevent = 1;
// STimer
inline constexpr com::DispId stimerinterval = 0x68030006;
inline constexpr com::DispId stimervalue = 0x68030005;
inline constexpr com::DispId stimerenabled = 0x68030004;
inline constexpr com::DispId stimertimerloop = 0x68030003;
inline constexpr com::DispId stimertiming = 0x68030002;
// MTimer and HTimer
inline constexpr com::DispId interval = 0x68030006;
inline constexpr com::DispId value = 0x68030005;
inline constexpr com::DispId enabled = 0x68030004;
inline constexpr com::DispId timing = 0x68030003;
inline constexpr com::DispId timerloop = 0x68030002;
// Wait
inline constexpr com::DispId waittime = 0x68030003;
inline constexpr com::DispId waiting = 0x68030002;
// Methods use ids with a 0x6003 high half, and properties use 0x6803.
inline constexpr com::DispId dowait = 0x60030004;
inline constexpr com::DispId gowait = 0x60030005;
inline constexpr com::DispId waitstop = 0x6003000A;
// SWatch
inline constexpr com::DispId starttime = 0x68030005;
inline constexpr com::DispId stoptime = 0x68030004;
inline constexpr com::DispId timediff = 0x68030003;
inline constexpr com::DispId swatchtiming = 0x68030002;
inline constexpr com::DispId startme = 0x60030008;
inline constexpr com::DispId stopme = 0x60030009;
} // namespace dispid

extern const com::ClassInfo stimerclass;
extern const com::ClassInfo mtimerclass;
extern const com::ClassInfo htimerclass;
extern const com::ClassInfo waitclass;
extern const com::ClassInfo swatchclass;

// The five classes in the order of the type library.
std::span<const com::ClassInfo *const> classes();

// Searches one class's members in order; returns nullptr when the id is absent.
const com::MemberInfo *findmember(const com::ClassInfo &info, com::DispId id);

} // namespace keldo::quorin
