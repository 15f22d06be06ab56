#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace keldo::test {

// The whole of a file, empty when it cannot be read.
QByteArray contentof(const QString &path);

// What a file is: its bytes and the file itself (a file replaced under the same name is another).
struct FileSnapshot {
    QByteArray content;
    ino_t inode = 0;
    bool operator==(const FileSnapshot &other) const = default;
};

// Every file under the folder, hidden ones too, by its path relative to the folder.
QMap<QString, FileSnapshot> snapshot(const QString &folder);

// The same for a program folder, but for the lock file by which the install's steps hold it, which holds
// nothing of the agent's.
QMap<QString, FileSnapshot> programfoldersnapshot(const QString &folder);

// Runs the build's cmake with the arguments, as the build or scripts/run runs it; true when it ends well.
// Its output and errors go to `output`.
bool runcmake(const QStringList &arguments, QString *output);

} // namespace keldo::test
