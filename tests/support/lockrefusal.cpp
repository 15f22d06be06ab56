#include "lockrefusal.h"

#include "core/storage/filehold.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace keldo::test {

LocksRefused::LocksRefused(const QString &filename)
{
    setholdhook([filename](const QString &path, int descriptor) {
        if (QFileInfo(path).fileName() != filename)
            return;
        // The same file, opened for its path only: the system locks no such descriptor.
        const int pathonly = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
        if (pathonly >= 0) {
            ::dup3(pathonly, descriptor, O_CLOEXEC);
            ::close(pathonly);
        }
    });
}

LocksRefused::~LocksRefused()
{
    setholdhook(nullptr);
}

} // namespace keldo::test
