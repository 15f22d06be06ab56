#include "office/startup.h"

#include "core/storage/database.h"
#include "core/storage/outsidefile.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "office/endsignals.h"
#include "office/form1.h"
#include "office/security.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace keldo {

namespace {

using namespace std::chrono_literals;

const QString lockname = QStringLiteral("keldo.lock");

std::chrono::milliseconds &turnwait()
{
    static std::chrono::milliseconds wait = 5s;
    return wait;
}

std::function<void()> &releasehook()
{
    static std::function<void()> hook;
    return hook;
}

// Starts on one data folder, and the end of the run holding it, look at its lock file one after the
// other, so that none removes a lock file another has just made or is about to remove. The turn is a
// lock of the system's on the folder itself; it is waited for a little while only, so that a start
// stuck in it holds no other back without a word. Where the folder cannot be opened or the file system
// has no such locks there is no turn to wait for.
bool taketurn(int folder)
{
    const QDeadlineTimer deadline(turnwait());
    while (folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

void endturn(int folder)
{
    if (folder >= 0)
        ::flock(folder, LOCK_UN);
}

// What the lock file says of its owner: the process id, the program and the machine.
QByteArray lockcontents()
{
    return QByteArray::number(::getpid()) + "\nKELDO\n" + QSysInfo::machineHostName().toUtf8() + '\n';
}

// The running owner of a lock file keeps it open with a lock of the system's on it, which ends with the
// process. A lock file with none was left by a killed run or copied along with the folder: the process
// id written in such a copy may well be a running program's, of another folder.
enum class Owner { running, none, unknown, notafile };

// Where the system's locks do not work, the process id stands, on the machine that wrote it.
Owner ownerbyprocessid(int fd)
{
    char text[256] = {};
    const ssize_t size = ::pread(fd, text, sizeof text - 1, 0);
    const QList<QByteArray> lines = QByteArray(text, size > 0 ? size : 0).split('\n');
    bool number = false;
    const pid_t pid = lines.value(0).toInt(&number);
    if (!number || pid <= 0 || lines.value(2) != QSysInfo::machineHostName().toUtf8())
        return Owner::unknown;
    return ::kill(pid, 0) != 0 && errno == ESRCH ? Owner::none : Owner::unknown;
}

Owner lockowner(const QByteArray &path)
{
    // Opened without waiting and never read unless it is a regular file, whatever was put in its place.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Owner::none;
    struct stat info = {};
    Owner owner = Owner::none;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        owner = Owner::notafile;
    else if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        owner = errno == EWOULDBLOCK ? Owner::running : ownerbyprocessid(fd);
    ::close(fd);
    return owner;
}

enum class Hold { taken, elsewhere, busy, failed };

// The run's hold on its data folder: a lock file in it, with the process id of its owner, kept open with
// a lock of the system's on it until the run ends. Let go in the folder's turn, removed before it is
// closed, so that no start ever finds the lock file of a running program without its owner.
class DataFolderHold {
public:
    DataFolderHold() = default;
    DataFolderHold(const DataFolderHold &) = delete;
    DataFolderHold &operator=(const DataFolderHold &) = delete;
    ~DataFolderHold() { letgo(); }

    Hold take(const QString &folder)
    {
        path_ = QFile::encodeName(QDir(folder).filePath(lockname));
        folder_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (!taketurn(folder_))
            return Hold::busy;
        const Hold hold = makelock();
        endturn(folder_);
        return hold;
    }

private:
    Hold makelock()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A pipe or a device there would be waited on or read for ever; a link to nothing is taken over.
            const FileKind kind = filekind(QFile::decodeName(path_));
            if (kind == FileKind::folder || kind == FileKind::other)
                return Hold::failed;
            // Made anew, never through a link.
            const int fd = ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
            if (fd >= 0)
                return writelock(fd);
            if (errno != EEXIST)
                return Hold::failed;
            switch (lockowner(path_)) {
            case Owner::running:
            case Owner::unknown:
                return Hold::elsewhere;
            case Owner::notafile:
                return Hold::failed;
            case Owner::none:
                if (::unlink(path_.constData()) != 0 && errno != ENOENT)
                    return Hold::failed;
                break;
            }
        }
        return Hold::failed;
    }

    Hold writelock(int fd)
    {
        const QByteArray contents = lockcontents();
        // Where the system's locks do not work, the process id written below stands alone.
        ::flock(fd, LOCK_EX | LOCK_NB);
        if (::write(fd, contents.constData(), contents.size()) != contents.size()) {
            ::unlink(path_.constData());
            ::close(fd);
            return Hold::failed;
        }
        lock_ = fd;
        return Hold::taken;
    }

    void letgo()
    {
        if (lock_ >= 0) {
            // Without the turn the lock file stays: closed, it has no owner, and the next start takes it over.
            if (taketurn(folder_)) {
                if (releasehook())
                    releasehook()();
                struct stat held = {};
                struct stat named = {};
                // Only this run's own lock file, should another have been put in its place.
                if (::fstat(lock_, &held) == 0 && ::lstat(path_.constData(), &named) == 0 && samefile(held, named))
                    ::unlink(path_.constData());
                ::close(lock_);
                endturn(folder_);
            } else {
                ::close(lock_);
            }
        }
        if (folder_ >= 0)
            ::close(folder_);
    }

    QByteArray path_;
    int folder_ = -1; // the data folder, whose lock is the turn
    int lock_ = -1;
};

// False, with the failure shown, when another KELDO runs on the folder or the hold cannot be taken.
bool holdorrefuse(const QString &programFolder, DataFolderHold &hold)
{
    const QString folder = QDir(programFolder).filePath(QStringLiteral("data"));
    QString error;
    switch (hold.take(folder)) {
    case Hold::taken:
        return true;
    case Hold::elsewhere:
        error = QStringLiteral("KELDO is already running with the data folder %1. Close it first.")
                    .arg(QDir::toNativeSeparators(folder));
        break;
    case Hold::busy:
        error = QStringLiteral("Cannot open %1: another start of KELDO on this data folder has not finished. Try "
                               "again in a moment.")
                    .arg(QDir::toNativeSeparators(folder));
        break;
    case Hold::failed:
        // A missing folder is left to start-up, which names the databases missing in it.
        if (checkdatafolder(folder, &error) && !QFileInfo(folder).isDir())
            return true;
        if (error.isEmpty())
            error = QStringLiteral("Cannot open %1: the lock file %2 cannot be made in it.")
                        .arg(QDir::toNativeSeparators(folder), lockname);
        break;
    }
    dialogs().message(nullptr, QStringLiteral("Error"), error);
    endprogram(1);
    return false;
}

} // namespace

std::chrono::milliseconds setfolderturnwait(std::chrono::milliseconds wait)
{
    return std::exchange(turnwait(), wait);
}

void setholdreleasehook(std::function<void()> hook)
{
    releasehook() = std::move(hook);
}

void showmainwindow()
{
    // Made first: from the next line on, an end signal is the main window's to handle.
    Form1 &main = form<Form1>();
    keepworkonendsignals();
    probeprinterafterfirstpaint(main);
    showform1();
}

int startprogram(const QString &programFolder)
{
    QApplication::setQuitOnLastWindowClosed(false);
    quitonendsignals();
    // Taken before any database is opened, and let go as the run ends.
    DataFolderHold hold;
    if (!holdorrefuse(programFolder, hold) || !startup(programFolder))
        return 1;
    // The main window's load, or an end signal read before the main loop, may already have ended the
    // program.
    if (state().programended)
        return state().exitcode;
    const int status = QApplication::exec();
    return state().programended ? state().exitcode : status;
}

} // namespace keldo
