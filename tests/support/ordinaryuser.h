#pragma once

#include <QString>

#include <sys/types.h>

namespace keldo::test {

// Files as an ordinary user meets them. Where the test runs as root, this thread opens files as the
// user nobody while this lives, without root's right to read and write every file, and the folder
// given becomes nobody's with all it holds. A test run by an ordinary user is one already.
class OrdinaryUser {
public:
    explicit OrdinaryUser(const QString &folder);
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    // Leaves the file with this mode, as another user's: root's where the test runs as root; else it
    // stays the test's own, which cannot be given away, without the write bits.
    void leaveasanother(const QString &path, mode_t mode) const;

private:
    bool switched_ = false;
};

} // namespace keldo::test
