#pragma once

#include <QString>

namespace keldo {

// Hands the reason to a caller that asked for it (error may be null) and gives false, so that a step
// that fails is one line: return fail(error, reason).
inline bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace keldo
