/*
 * Makes paths that name something other than a regular file, for tests of readers that must refuse
 * them; makenonfile picks the kind by its name and gives false for an unknown kind or a failed
 * system call.
 */
#include "nonfiles.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace keldo::test {

namespace {

// A socket bound at the path and closed again: it stays there, and no one answers it.
bool makesocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the name and a terminating zero, which the zeroed address supplies;
    // a name that would fill it is refused.
    if (name.size() >= static_cast<int>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The descriptor is closed whether or not bind worked; the socket file bind made stays at the
    // path.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

} // namespace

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
    if (kind == QLatin1String("socket"))
        return makesocket(path);
    return false;
}

} // namespace keldo::test
