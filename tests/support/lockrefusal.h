#pragma once

#include <QString>

namespace keldo::test {

// While it lives, the system refuses the lock of a hold on a file of this name, as a network file
// system does: one that does not lock files (ENOLCK), or one that locks only a file open for writing
// (NFS, and SMB since Linux 5.5), which refuses the lock of a file open only for reading (EBADF).
class LocksRefused {
public:
    enum class Refusal { nolocks, readonlyfile };
    explicit LocksRefused(const QString &filename, Refusal refusal = Refusal::nolocks);
    ~LocksRefused();
    LocksRefused(const LocksRefused &) = delete;
    LocksRefused &operator=(const LocksRefused &) = delete;
};

} // namespace keldo::test
