#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

class QFileInfo;
struct stat;

// Files that come from outside the program (import files, letter templates and documents, planner year
// files, databases) may be whatever a path can name. A pipe blocks the first open or read until someone
// writes to it, and a device such as /dev/zero never ends; so only a regular file is opened, and a
// whole-file read stops at a limit.
namespace keldo {

// unreadable: the system would not look (a folder on the way that cannot be entered), so nobody can
// tell whether a file is there; never to be taken for missing.
enum class FileKind { missing, folder, regular, other, unreadable };

// What the path names once links are followed; a link to nothing is missing. why, when given, receives
// the system's errno for a path it would not look at.
FileKind filekind(const QString &path, int *why = nullptr);
// One file, whatever the paths it was reached by: the same device and inode.
bool samefile(const struct stat &a, const struct stat &b);

// Why a path of this kind is not the file wanted (a "file", a "database file"), as a sentence for the
// agent; empty for a regular file.
QString notafile(FileKind kind, const QString &wanted = QStringLiteral("file"));

// The same, naming exactly what lstat found there: a link, a folder, a pipe, a socket or a device.
QString notafile(const struct stat &info, const QString &wanted = QStringLiteral("file"));

// The system's text for an errno value, as a sentence: "Permission denied."
QString errnotext(int error);

// The user name of the owner of the file at the path ("user 1001" when the system has none for the
// number); empty when the file cannot be looked at.
QString ownerof(const QString &path);

// A file or folder marked read-only for its owner counts as read-only also for a user (root) who could
// write it anyway; otherwise trying is the only sure test.
bool markedwritable(const QFileInfo &info);
bool markedwritable(const QFile &opened);

// "The file is too large." with the limit, for a file of more than `limit` bytes.
QString toolarge(qint64 limit);

// Opens a regular file for reading, or for reading and writing, without ever waiting on a pipe: the
// kind is looked at before the open and again on the opened file, so a pipe put in the file's place in
// between is refused too. False, with the reason, for anything else; found, when given, receives the
// kind of what was looked at or opened (regular for a file that could not be opened, as one without
// permission).
bool openoutsidefile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *reason,
                     FileKind *found = nullptr);

// The whole of a regular file of at most `limit` bytes; nothing, with the reason, otherwise.
std::optional<QByteArray> readoutsidefile(const QString &path, qint64 limit, QString *reason);

// Where another program could put something else in a path's place: after a look at the file and
// before its open (and, for a database, after the engine's open and before what it opened is checked).
// Openers of outside files call it there; it does nothing unless a test set a hook (testseams.h)
// that makes such a swap happen.
void swappoint(const QString &path);

} // namespace keldo
