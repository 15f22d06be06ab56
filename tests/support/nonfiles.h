#pragma once

#include <QString>
#include <QStringList>

namespace keldo::test {

// What a path may name besides a file, for readers that must refuse it rather than hang on it or read
// it for ever: "folder", "pipe" (a FIFO nobody writes to), "link to a pipe" and "link to /dev/zero".
QStringList nonfilekinds();

// Puts one of them, or a "socket" (bound and closed again, so no one answers it), at `path` (which must
// not exist yet); false when it cannot be made.
bool makenonfile(const QString &path, const QString &kind);

} // namespace keldo::test
