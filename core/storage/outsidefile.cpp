/*
 * Checks what a path names before anything from outside the program is opened, and turns each
 * refusal into a sentence for the user. filekind follows links with stat and sorts the result.
 * openoutsidefile looks first, calls swappoint, opens without blocking, and checks the opened
 * descriptor again before handing it to the QFile. readoutsidefile builds on it to read a whole
 * file up to a limit. The swap hook is the only shared state: a function-local static that stays
 * empty unless a test sets it, so swappoint otherwise does nothing.
 */
#include "core/storage/outsidefile.h"

#include "core/storage/failure.h"
#include "core/storage/testseams.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keldo {

namespace {

FileKind kindof(const struct stat &info)
{
    if (S_ISREG(info.st_mode))
        return FileKind::regular;
    if (S_ISDIR(info.st_mode))
        return FileKind::folder;
    return FileKind::other;
}

QString sizetext(qint64 bytes)
{
    // Picks the largest unit that divides the value exactly: 1048576 gives "1 MB", 2048 gives "2
    // KB", and 1536, not a whole number of KB, stays "1536 bytes".
    constexpr qint64 mb = 1 << 20;
    if (bytes >= mb && bytes % mb == 0)
        return QStringLiteral("%1 MB").arg(bytes / mb);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

std::function<void(const QString &)> &swaphook()
{
    // A function-local static, so it exists before any caller needs it and starts empty; an empty
    // hook is what makes swappoint do nothing.
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

void swappoint(const QString &path)
{
    if (swaphook())
        swaphook()(path);
}

void setswaphook(std::function<void(const QString &path)> hook)
{
    // Passing an empty function here turns the swaps off again.
    swaphook() = std::move(hook);
}

FileKind filekind(const QString &path, int *why)
{
    struct stat info = {};
    // An empty path is reported missing without asking the system.
    if (path.isEmpty())
        return FileKind::missing;
    // stat follows links, so a link is judged by its target, and a link to nothing ends in ENOENT
    // below.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return kindof(info);
    // Missing only when the system says nothing is there: a folder on the way that cannot be entered
    // keeps it from looking at all.
    if (errno == ENOENT || errno == ENOTDIR)
        return FileKind::missing;
    // Only the unreadable outcome fills why; for every other outcome it keeps what the caller put
    // there.
    if (why)
        *why = errno;
    return FileKind::unreadable;
}

QString errnotext(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + u'.';
}

QString notafile(const struct stat &info, const QString &wanted)
{
    // S_ISLNK can only be true for a stat filled by lstat; stat would have followed the link.
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("It is a link, not a %1.").arg(wanted);
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("It is not a %1 but a pipe.").arg(wanted);
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("It is not a %1 but a socket.").arg(wanted);
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("It is not a %1 but a device.").arg(wanted);
    // A folder or a regular file falls through to the kind-based text, which is empty for a
    // regular file.
    return notafile(kindof(info), wanted);
}

QString ownerof(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    struct passwd entry = {};
    struct passwd *found = nullptr;
    char names[4096];
    // The reentrant lookup writes its strings into names; a nonzero result or a null found (no
    // entry for the number) falls back to the numeric form.
    if (::getpwuid_r(info.st_uid, &entry, names, sizeof names, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("user %1").arg(info.st_uid);
}

bool markedwritable(const QFileInfo &info)
{
    return info.permissions().testFlag(QFileDevice::WriteOwner);
}

bool markedwritable(const QFile &opened)
{
    struct stat info = {};
    // When the QFile has no open handle, fstat fails and the answer is false.
    return ::fstat(opened.handle(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}

QString notafile(FileKind kind, const QString &wanted)
{
    switch (kind) {
    case FileKind::missing:
        return QStringLiteral("The file is missing.");
    case FileKind::folder:
        return QStringLiteral("It is a folder, not a %1.").arg(wanted);
    case FileKind::other:
        return QStringLiteral("It is not a %1 but a device, pipe or socket.").arg(wanted);
    case FileKind::unreadable:
        return QStringLiteral("The system does not let KELDO look at it.");
    case FileKind::regular:
        break;
    }
    return QString();
}

QString toolarge(qint64 limit)
{
    return QStringLiteral("The file is too large. Files of up to %1 can be read.").arg(sizetext(limit));
}

bool openoutsidefile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *reason, FileKind *found)
{
    const auto refuse = [&](FileKind kind) {
        if (found)
            *found = kind;
        return fail(reason, notafile(kind));
    };
    // Set before any check, so a failure that is not about the kind, such as a denied open,
    // reports regular.
    if (found)
        *found = FileKind::regular;
    // Looked at first, so that a device is never opened at all (opening one can have effects of its own).
    int why = 0;
    const FileKind kind = filekind(path, &why);
    if (kind == FileKind::unreadable)
        return fail(reason, errnotext(why));
    if (kind != FileKind::regular)
        return refuse(kind);
    // ReadWrite includes the WriteOnly bit, so both map to O_RDWR; O_CREAT is never passed, so a
    // missing file is never created.
    const int access = mode.testFlag(QIODevice::WriteOnly) ? O_RDWR : O_RDONLY;
    swappoint(path);
    int fd = -1;
    // A signal arriving during open makes it fail with EINTR; the call is simply repeated.
    do {
        // Non-blocking: a pipe swapped in after the look above opens at once instead of waiting.
        fd = ::open(QFile::encodeName(path).constData(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // The target may have vanished or become a folder since the look above; these cases get the
    // same sentences as before the open.
    if (fd < 0 && (errno == ENOENT || errno == EISDIR))
        return refuse(errno == ENOENT ? FileKind::missing : FileKind::folder);
    if (fd < 0)
        return fail(reason, errnotext(errno));
    struct stat info = {};
    // This second look is at the descriptor itself, so it sees exactly what was opened, whatever
    // the path names by now.
    if (::fstat(fd, &info) != 0 || kindof(info) != FileKind::regular) {
        ::close(fd);
        return refuse(kindof(info));
    }
    // On success the QFile owns fd and closes it; only on failure is it closed here. O_NONBLOCK
    // has no effect on reads of a regular file.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(reason, file.errorString());
    }
    return true;
}

std::optional<QByteArray> readoutsidefile(const QString &path, qint64 limit, QString *reason)
{
    QFile file;
    if (!openoutsidefile(file, path, QIODevice::ReadOnly, reason))
        return std::nullopt;
    // Refused on its size before anything is read; this also keeps the reserve below within the
    // limit.
    if (file.size() > limit) {
        fail(reason, toolarge(limit));
        return std::nullopt;
    }
    // Read to the end rather than to the size found above, in pieces: a file that grows meanwhile is
    // still read whole or refused, and no buffer of the whole limit is allocated for a small file.
    constexpr qint64 piece = 1 << 20;
    QByteArray bytes;
    bytes.reserve(file.size());
    for (;;) {
        // Never asks for more than one byte past the limit: once a file of exactly the limit has
        // been read, the next request is for one byte, and getting that byte means the file grew
        // past the limit.
        const QByteArray read = file.read(std::min(piece, limit + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError) {
            fail(reason, file.errorString());
            return std::nullopt;
        }
        // An empty read with no error is the end of the file.
        if (read.isEmpty())
            break;
        bytes += read;
        if (bytes.size() > limit) {
            fail(reason, toolarge(limit));
            return std::nullopt;
        }
    }
    return bytes;
}

bool samefile(const struct stat &a, const struct stat &b)
{
    // Both are needed, because inode numbers are only unique within one device.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace keldo
