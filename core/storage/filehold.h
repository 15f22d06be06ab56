#pragma once

#include <QString>

// A hold on a file that one holder at a time has, across processes and over a network folder: the
// system's lock on the open file. It ends when the holder lets go or its process ends, however it
// ends. The file is never removed, so no one can take over a living holder's hold by making a new
// file in its place.
namespace keldo {

class FileHold {
public:
    enum class Take {
        taken,
        elsewhere, // another holder has it now
        nolocks,   // the file system does not lock files, so no one can tell whether another holder has it
        // The file could be opened only for reading, and the file system locks only a file open for
        // writing (NFS, and SMB since Linux 5.5): its owner or an administrator can make it writable.
        unwritable,
        failed, // the file cannot be made or opened, or is no regular file
    };

    FileHold() = default;
    ~FileHold();
    FileHold(const FileHold &) = delete;
    FileHold &operator=(const FileHold &) = delete;

    // Takes the hold on the file at the path, made when missing, without waiting for another holder.
    // A link, folder, pipe, socket or device at the path is refused before anything could wait on it,
    // and a folder marked read-only is not written; *error says why the hold was not taken.
    Take take(const QString &path, QString *error = nullptr);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Who can make a hold's file writable, as the agent is told: "Its owner, ann, or an administrator can
// make it writable."
QString whocanmakewritable(const QString &path);

} // namespace keldo
