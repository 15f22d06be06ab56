#pragma once

#include <QString>

namespace keldo::test {

// While it lives, the system refuses the lock of a hold on a file of this name, as a network file
// system that does not lock files does (EBADF).
class LocksRefused {
public:
    explicit LocksRefused(const QString &filename);
    ~LocksRefused();
    LocksRefused(const LocksRefused &) = delete;
    LocksRefused &operator=(const LocksRefused &) = delete;
};

} // namespace keldo::test
