#include "office/endsignals.h"

#include "core/storage/sharedstate.h"
#include "office/form1.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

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

QtMessageHandler passedon = nullptr;

// The platform's words when the connection to the display breaks (the X server ended, a remote session
// dropped); it ends the process right after them, from inside the event loop, which never returns.
bool displaylost(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg
           && (message.startsWith(u"The X11 connection broke") || message.startsWith(u"The Wayland connection"));
}

// The work is kept there, while everything the steps use still exists: an exit handler would run after
// the objects made since it was registered are gone. Only on the thread the windows live on.
void keepworkondisplaylost(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (passedon)
        passedon(type, context, message);
    const QCoreApplication *application = QCoreApplication::instance();
    if (!displaylost(type, message) || !application || QThread::currentThread() != application->thread() || !hasstate())
        return;
    if (Form1 *main = loadedform<Form1>())
        main->keepworkunlesskept();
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
    [[maybe_unused]] static const bool installed = (passedon = qInstallMessageHandler(keepworkondisplaylost), true);
}

} // namespace keldo
