#include "office/startup.h"

#include "core/storage/database.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "office/endsignals.h"
#include "office/form1.h"
#include "office/security.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace keldo {

namespace {

const QString lockname = QStringLiteral("keldo.lock");

enum class Hold { taken, elsewhere, failed };

// Two starts at once check the folder one after the other, so that neither removes a lock file the
// other has just made.
class FolderTurn {
public:
    explicit FolderTurn(const QString &folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderTurn()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderTurn(const FolderTurn &) = delete;
    FolderTurn &operator=(const FolderTurn &) = delete;

private:
    int fd_;
};

// The running owner of a lock file keeps it open with a lock of the system's on it, which ends with the
// process. A lock file with none was left by a killed run or copied along with the folder: the process
// id written in such a copy may well be a running program's, of another folder.
enum class Owner { running, none, unknown };

Owner lockowner(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Owner::none;
    Owner owner = Owner::none;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        owner = errno == EWOULDBLOCK ? Owner::running : Owner::unknown;
    ::close(fd);
    return owner;
}

// The run's hold on its data folder: a lock file in it, with the process id of its owner.
Hold holddatafolder(const QString &folder, std::unique_ptr<QLockFile> &hold)
{
    const QString path = QDir(folder).filePath(lockname);
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // never stale by age: only an owner that is gone lets it go
    const FolderTurn turn(folder);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (lock->tryLock(0)) {
            hold = std::move(lock);
            return Hold::taken;
        }
        if (lock->error() != QLockFile::LockFailedError)
            return Hold::failed;
        // Held by a running program; or, where the system's locks do not work, QLockFile's word (by the
        // process id) stands.
        if (lockowner(path) != Owner::none)
            return Hold::elsewhere;
        QFile::remove(path);
    }
    return Hold::failed;
}

// False, with the failure shown, when another KELDO runs on the folder or the hold cannot be taken.
bool holdorrefuse(const QString &programFolder, std::unique_ptr<QLockFile> &hold)
{
    const QString folder = QDir(programFolder).filePath(QStringLiteral("data"));
    QString error;
    switch (holddatafolder(folder, hold)) {
    case Hold::taken:
        return true;
    case Hold::elsewhere:
        error = QStringLiteral("KELDO is already running with the data folder %1. Close it first.")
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
    std::unique_ptr<QLockFile> hold;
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
