#include "core/storage/wholefile.h"

#include "core/storage/failure.h"
#include "core/storage/outsidefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keldo {

namespace {

// Writes every byte, going on after a short write: the next write then says why the rest could not
// go (no room, a size limit). offset -1 writes at the file's position.
bool writeall(int fd, const char *data, qint64 len, qint64 offset, int *why)
{
    while (len > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, size_t(len)) : ::pwrite(fd, data, size_t(len), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        len -= n;
        if (offset >= 0)
            offset += n;
    }
    return true;
}

// The file that is replaced: a link's target, so that the link stays a link.
QString replaced(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

} // namespace

WholeFile::WholeFile(const QString &path) : path_(replaced(path)) {}

WholeFile::~WholeFile()
{
    discard();
}

bool WholeFile::begin(QString *reason)
{
    discard();
    failure_ = 0;
    const QFileInfo target(path_);
    struct stat old = {};
    const QByteArray name = QFile::encodeName(path_);
    const bool existed = ::stat(name.constData(), &old) == 0;
    // A file made read-only is not replaced, by root either; the folder alone would let it be.
    if (existed && S_ISREG(old.st_mode) && ::access(name.constData(), W_OK) != 0)
        return fail(reason, errnotext(errno));
    if (existed && S_ISREG(old.st_mode) && !(old.st_mode & S_IWUSR))
        return fail(reason, errnotext(EACCES));
    for (int tries = 0;; ++tries) {
        newpath_ = QStringLiteral("%1/.%2.%3")
                       .arg(target.path(), target.fileName())
                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // Made anew with the user's usual permissions; a name taken meanwhile is tried again.
        fd_ = ::open(QFile::encodeName(newpath_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno != EEXIST || tries == 16)
            break;
    }
    if (fd_ < 0) {
        const int why = errno;
        newpath_.clear();
        return fail(reason, errnotext(why));
    }
    // The file keeps its permissions when it is replaced.
    if (existed && S_ISREG(old.st_mode))
        ::fchmod(fd_, old.st_mode & 07777);
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 WholeFile::readData(char *, qint64)
{
    return -1;
}

qint64 WholeFile::writeData(const char *data, qint64 len)
{
    // After one failed write nothing more counts: the file would have a gap.
    if (fd_ < 0 || failure_ != 0 || !writeall(fd_, data, len, -1, &failure_)) {
        setErrorString(errnotext(failure_ != 0 ? failure_ : EBADF));
        return -1;
    }
    return len;
}

bool WholeFile::commit(QString *reason)
{
    int why = failure_ != 0 ? failure_ : (fd_ < 0 ? EBADF : 0);
    if (why == 0 && ::fsync(fd_) != 0)
        why = errno;
    if (fd_ >= 0) {
        // A network folder may report a failed write only at the close.
        if (::close(fd_) != 0 && why == 0)
            why = errno;
        fd_ = -1;
    }
    if (why == 0 && ::rename(QFile::encodeName(newpath_).constData(), QFile::encodeName(path_).constData()) != 0)
        why = errno;
    QIODevice::close();
    if (why != 0) {
        discard();
        return fail(reason, errnotext(why));
    }
    newpath_.clear();
    return true;
}

void WholeFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!newpath_.isEmpty())
        ::unlink(QFile::encodeName(newpath_).constData());
    newpath_.clear();
    if (isOpen())
        QIODevice::close();
}

bool writewholefile(const QString &path, const QByteArray &bytes, QString *reason)
{
    WholeFile file(path);
    if (!file.begin(reason))
        return false;
    file.write(bytes);
    return file.commit(reason);
}

bool writeallat(int fd, qint64 offset, const char *data, qint64 len, QString *reason)
{
    int why = 0;
    return writeall(fd, data, len, offset, &why) || fail(reason, errnotext(why));
}

} // namespace keldo
