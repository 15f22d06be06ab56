#pragma once

#include <QString>

namespace keldo {

// The start-up password: compared with blanks around it removed and in upper case, and kept only as a
// salted one-way hash.
QString normalisepassword(const QString &typed);
QString hashpassword(const QString &typed);
bool ishashedpassword(const QString &stored);
// True when the typed text matches the stored password (hashed, or a plain value of an older row).
bool checkpassword(const QString &stored, const QString &typed);

} // namespace keldo
