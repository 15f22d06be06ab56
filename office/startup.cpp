#include "office/startup.h"

#include "core/storage/database.h"
#include "core/storage/filehold.h"
#include "core/storage/recoverycopies.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "office/endsignals.h"
#include "office/form1.h"
#include "office/security.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace keldo {

namespace {

const QString lockname = QStringLiteral("keldo.lock");

// False, with the failure shown, when another KELDO runs on the folder or the hold cannot be taken.
// Where the file system does not lock files nothing tells whether another KELDO runs on the folder,
// so the start is refused rather than let two write one data folder.
bool holdorrefuse(const QString &programFolder, FileHold &hold)
{
    const QString folder = QDir(programFolder).filePath(QStringLiteral("data"));
    const QString shown = QDir::toNativeSeparators(folder);
    QString reason;
    QString error;
    switch (hold.take(QDir(folder).filePath(lockname), &reason)) {
    case FileHold::Take::taken:
        return true;
    case FileHold::Take::elsewhere:
        error = QStringLiteral("KELDO is already running with the data folder %1. Close it first.").arg(shown);
        break;
    case FileHold::Take::nolocks:
        error = QStringLiteral("Cannot open %1: the file system it is on does not let KELDO lock the file %2 in it, "
                               "so KELDO cannot make sure that no other KELDO is running with this data folder. "
                               "KELDO does not start on it.\n\n%3")
                    .arg(shown, lockname, reason);
        break;
    case FileHold::Take::unwritable:
        error = QStringLiteral("Cannot open %1: KELDO cannot write the lock file %2 in it, and the file system it is "
                               "on lets KELDO lock only a file that it can write, so KELDO cannot make sure that no "
                               "other KELDO is running with this data folder. KELDO does not start on it. %3\n\n%4")
                    .arg(shown, lockname, whocanmakewritable(QDir(folder).filePath(lockname)), reason);
        break;
    case FileHold::Take::failed:
        // A missing folder is left to start-up, which names the databases missing in it; a read-only one
        // is named as start-up names it.
        if (!QFileInfo(folder).isDir())
            return true;
        if (checkdatafolder(folder, &error))
            error = QStringLiteral("Cannot open %1: the lock file %2 cannot be made in it. %3")
                        .arg(shown, lockname, reason);
        break;
    }
    dialogs().message(nullptr, QStringLiteral("Error"), error);
    endprogram(1);
    return false;
}

// The copies the last run kept of work nobody could be asked about, named in one box. The note is
// removed once they were named; one that cannot be read is said, not taken for no copies.
void tellrecoverycopies(QWidget *parent)
{
    QString error;
    const std::optional<QStringList> copies = notedrecoverycopies(&error);
    if (!copies) {
        errorbox(QStringLiteral("KELDO cannot tell which recovery copies the last run kept in %1. %2")
                     .arg(QDir::toNativeSeparators(recoveryfolder()), error),
                 parent);
        return;
    }
    if (copies->isEmpty())
        return;
    QStringList shown;
    for (const QString &copy : *copies)
        shown << QDir::toNativeSeparators(copy);
    dialogs().message(parent, QStringLiteral("Message"),
                      QStringLiteral("When KELDO last ended, nobody could be asked about the word processor's "
                                     "unsaved documents, so KELDO kept them as recovery copies:\n\n%1\n\nOpen them "
                                     "in the word processor to go on with them.")
                          .arg(shown.join(u'\n')));
    if (!forgetrecoverycopies(&error))
        qWarning().noquote() << error;
}

} // namespace

void showmainwindow()
{
    // Made first: from the next line on, an end signal is the main window's to handle.
    Form1 &main = form<Form1>();
    keepworkonendsignals();
    probeprinterafterfirstpaint(main);
    showform1();
    if (!state().programended)
        tellrecoverycopies(&main);
}

int startprogram(const QString &programFolder)
{
    QApplication::setQuitOnLastWindowClosed(false);
    quitonendsignals();
    // Taken before any database is opened, and held until the run ends, however it ends.
    FileHold hold;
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
