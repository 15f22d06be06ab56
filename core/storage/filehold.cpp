#include "core/storage/filehold.h"

#include "core/storage/outsidefile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keldo {

namespace {

// Never follows a link and never waits on a pipe's other end.
constexpr int openflags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

QString whyrefused(int error)
{
    switch (error) {
    case ELOOP:
        return QStringLiteral("It is a link, not a file.");
    case EISDIR:
        return notafile(FileKind::folder);
    default:
        return QString::fromLocal8Bit(std::strerror(error)) + u'.';
    }
}

} // namespace

FileHold::~FileHold()
{
    release();
}

void FileHold::release()
{
    if (fd_ >= 0)
        ::close(fd_); // the lock ends with the last descriptor of the open file
    fd_ = -1;
}

FileHold::Take FileHold::take(const QString &path, QString *error)
{
    release();
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | openflags, 0644);
    // A lock file left read-only holds a lock all the same.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(name.constData(), O_RDONLY | openflags);
    if (fd < 0) {
        if (error)
            *error = whyrefused(errno);
        return Take::failed;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (error)
            *error = notafile(S_ISDIR(info.st_mode) ? FileKind::folder : FileKind::other);
        return Take::failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return Take::elsewhere;
        if (error)
            *error = whyrefused(why);
        return Take::failed;
    }
    fd_ = fd;
    return Take::taken;
}

} // namespace keldo
