#include "core/storage/filehold.h"

#include "core/storage/failure.h"
#include "core/storage/outsidefile.h"
#include "core/storage/testseams.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keldo {

namespace {

// Never follows a link and never waits on a pipe's other end.
constexpr int openflags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::function<int(const QString &, int)> &holdhook()
{
    static std::function<int(const QString &, int)> hook;
    return hook;
}

FileHold::Take refuse(QString *error, const QString &reason, FileHold::Take take = FileHold::Take::failed)
{
    fail(error, reason);
    return take;
}

QString readonlyfolder()
{
    return QStringLiteral("The folder is read-only, so the file cannot be made in it.");
}

// What stands at the path when it is no regular file, named; empty otherwise.
QString notafileat(const QByteArray &name)
{
    struct stat info = {};
    return ::lstat(name.constData(), &info) == 0 ? notafile(info) : QString();
}

// Why the open failed with this errno: what stands at the path, or the system's words.
QString whyrefused(const QByteArray &name, int error)
{
    const QString there = notafileat(name);
    return there.isEmpty() ? errnotext(error) : there;
}

// The file opened for its lock, made when missing; -1, with the reason, when it cannot be.
int openforhold(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | openflags);
    if (fd < 0 && errno == ENOENT) {
        const QFileInfo folder(QFileInfo(path).absolutePath());
        if (folder.isDir() && !markedwritable(folder)) {
            fail(error, readonlyfolder());
            return -1;
        }
        fd = ::open(name.constData(), O_RDWR | O_CREAT | openflags, 0644);
    }
    // A lock file left read-only holds a lock all the same; a missing one in a folder that takes no
    // new files cannot be made.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        fd = ::open(name.constData(), O_RDONLY | openflags);
        if (fd < 0 && errno == ENOENT) {
            fail(error, readonlyfolder());
            return -1;
        }
    }
    if (fd < 0)
        fail(error, whyrefused(name, errno));
    return fd;
}

// Locks the open file without waiting: 0, or the errno of the refusal.
int lock(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

QString whocanmakewritable(const QString &path)
{
    const QString owner = ownerof(path);
    return owner.isEmpty() ? QStringLiteral("Its owner or an administrator can make it writable.")
                           : QStringLiteral("Its owner, %1, or an administrator can make it writable.").arg(owner);
}

void setholdhook(std::function<int(const QString &path, int descriptor)> hook)
{
    holdhook() = std::move(hook);
}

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
    // Looked at first, so that a device is never opened at all (opening one can have effects of its own).
    const QString there = notafileat(QFile::encodeName(path));
    if (!there.isEmpty())
        return refuse(error, there);
    const int fd = openforhold(path, error);
    if (fd < 0)
        return Take::failed;
    // Whatever was put in the file's place after the look above.
    struct stat info = {};
    const QString opened = ::fstat(fd, &info) != 0 ? errnotext(errno) : notafile(info);
    if (!opened.isEmpty()) {
        ::close(fd);
        return refuse(error, opened);
    }
    const int refused = holdhook() ? holdhook()(path, fd) : 0;
    const int why = refused != 0 ? refused : lock(fd);
    if (why == 0) {
        fd_ = fd;
        return Take::taken;
    }
    const bool readonly = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
    ::close(fd);
    if (why == EWOULDBLOCK)
        return Take::elsewhere;
    // NFS, and SMB since Linux 5.5, lock only a file open for writing.
    if (why == EBADF && readonly)
        return refuse(error, errnotext(why), Take::unwritable);
    // As on some network file systems: nothing tells whether another holder has it.
    return refuse(error, errnotext(why), Take::nolocks);
}

} // namespace keldo
