/*
 * Reads whole files and records every file under a folder as its bytes and inode, so two snapshots
 * compare equal only when no file was added, removed, rewritten or replaced. The program-folder
 * form drops the install lock before comparing, and runcmake runs the build's cmake to the end and
 * hands back its combined output.
 */
#include "scratchfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace keldo::test {

QByteArray contentof(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, FileSnapshot> snapshot(const QString &folder)
{
    QMap<QString, FileSnapshot> files;
    // Files only, hidden ones included, found in every subfolder; directories themselves are not
    // listed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info = {};
        ::stat(QFile::encodeName(path).constData(), &info);
        // Keys are relative, so snapshots taken of two different folders can be compared directly.
        files.insert(QDir(folder).relativeFilePath(path), {contentof(path), info.st_ino});
    }
    return files;
}

QMap<QString, FileSnapshot> programfoldersnapshot(const QString &folder)
{
    QMap<QString, FileSnapshot> files = snapshot(folder);
    // Only a lock at the folder's top level matches this key; one in a subfolder stays in the
    // snapshot.
    files.remove(QStringLiteral(".install.lock"));
    return files;
}

bool runcmake(const QStringList &arguments, QString *output)
{
    QProcess cmake;
    // Merged so a single readAll gets both output and errors, in the order they were written.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(KELDO_CMAKE_COMMAND), arguments);
    // A timeout of -1 waits as long as cmake runs.
    cmake.waitForFinished(-1);
    *output = QString::fromLocal8Bit(cmake.readAll());
    // A crash or a nonzero exit code both give false.
    return cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

} // namespace keldo::test
