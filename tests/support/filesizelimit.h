#pragma once

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

namespace keldo::test {

// A disk that fills, for the work done while one lives: no file of the process can grow past `bytes`.
// A write that would pass the limit is cut short without an error, and the next one fails with "File
// too large"; SIGXFSZ is ignored meanwhile, so the process goes on as it does on a full disk. The
// soft limit and the signal's handling come back after. No root is needed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit was_ = {};
    struct sigaction wassignal_ = {};
};

} // namespace keldo::test
