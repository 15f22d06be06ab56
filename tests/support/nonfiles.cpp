#include "nonfiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace keldo::test {

QStringList nonfilekinds()
{
    return {QStringLiteral("folder"), QStringLiteral("pipe"), QStringLiteral("link to a pipe"),
            QStringLiteral("link to /dev/zero")};
}

bool makenonfile(const QString &path, const QString &kind)
{
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("link to a pipe")) {
        const QString pipe = path + QStringLiteral(".pipe");
        return makenonfile(pipe, QStringLiteral("pipe")) && QFile::link(pipe, path);
    }
    if (kind == QLatin1String("link to /dev/zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    return false;
}

} // namespace keldo::test
