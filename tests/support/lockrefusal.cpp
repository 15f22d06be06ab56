/*
 * While a LocksRefused lives, a hook set through setholdhook answers the program's holds with an
 * error number, or 0 for other file names; the destructor takes the hook away.
 */
#include "lockrefusal.h"

#include "core/storage/testseams.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>

namespace keldo::test {

LocksRefused::LocksRefused(const QString &filename, Refusal refusal)
{
    setholdhook([filename, refusal](const QString &path, int descriptor) {
        if (QFileInfo(path).fileName() != filename)
            return 0;
        if (refusal == Refusal::nolocks)
            return ENOLCK;
        // O_ACCMODE masks the access mode: a descriptor open only for reading gets EBADF, one open
        // for writing gets 0.
        return (::fcntl(descriptor, F_GETFL) & O_ACCMODE) == O_RDONLY ? EBADF : 0;
    });
}

LocksRefused::~LocksRefused()
{
    setholdhook(nullptr);
}

} // namespace keldo::test
