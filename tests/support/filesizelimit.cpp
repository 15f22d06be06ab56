/*
 * Lowers the process's soft file-size limit and ignores SIGXFSZ in the constructor, saving both
 * old settings, and puts them back in the destructor.
 */
#include "filesizelimit.h"

#include <QTest>

namespace keldo::test {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    QVERIFY(::sigaction(SIGXFSZ, &ignore, &wassignal_) == 0);
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &was_) == 0);
    struct rlimit limit = was_;
    // Only the soft limit changes; the hard limit stays, which is what lets the destructor raise
    // the soft one again.
    limit.rlim_cur = rlim_t(bytes);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &was_);
    ::sigaction(SIGXFSZ, &wassignal_, nullptr);
}

} // namespace keldo::test
