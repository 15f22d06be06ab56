#include "office/endsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace keldo {

namespace {

int signalpipe[2] = {-1, -1};
volatile std::sig_atomic_t endatonce = 1;

// Only _exit and a write are safe in a signal handler; the event loop does the rest.
void onsignal(int signal)
{
    if (endatonce)
        ::_exit(128 + signal);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalpipe[0], &byte, 1);
}

} // namespace

void quitonendsignals()
{
    if (signalpipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalpipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalpipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        [[maybe_unused]] const ssize_t read = ::read(signalpipe[1], bytes, sizeof bytes);
        // The quit event itself rather than QCoreApplication::quit(), which does nothing before the main
        // loop runs: a box of the start-up, running a loop of its own, may be where the signal is read.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    });
    struct sigaction action = {};
    action.sa_handler = onsignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

void keepworkonendsignals()
{
    endatonce = 0;
}

} // namespace keldo
