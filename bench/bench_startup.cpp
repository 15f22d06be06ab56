// Start-up seen from outside: the program started as a process until its main window is painted,
// against a bare Qt program (barewindow) that shows one window, in interleaved rounds. Each child's
// wall time runs from its start to its exit right after the first paint; its peak memory is the
// kernel's count for it.
//
//   bench_startup [rounds] [program data folder]
//
// Run with "--child <program folder>" it is the program itself, ending after the first paint of the
// main window.

#include "bench/benchsupport.h"
#include "office/controlhost.h"
#include "office/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Ends the process once a widget of the named window has been painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const char *window) : window_(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window()->objectName() == QLatin1String(window_)) {
            done_ = true;
            // Queued, so the whole window is painted and flushed first.
            QTimer::singleShot(0, [] { _exit(0); });
        }
        return false;
    }

private:
    const char *window_;
    bool done_ = false;
};

struct Run {
    double ms = 0;
    long peakkb = 0;
    bool ok = false;
};

Run runchild(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    Run run;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.ms = t.nsecsElapsed() / 1e6;
    run.peakkb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        PaintWatch watch("Form1");
        app.installEventFilter(&watch);
        // The timer controls as the built program finds them beside itself.
        keldo::setcomponentfolder(QCoreApplication::applicationDirPath() + QStringLiteral("/../program"));
        return keldo::startprogram(QString::fromLocal8Bit(argv[2]));
    }

    QCoreApplication app(argc, argv);
    const int rounds = std::max(5, argc > 1 ? std::atoi(argv[1]) : 9);
    const QString shipped = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                     : QCoreApplication::applicationDirPath() + QStringLiteral("/../shipped/data");
    QTemporaryDir folder;
    keldo::bench::copydata(shipped, folder.path() + QStringLiteral("/data"));
    qputenv("QT_QPA_PLATFORM", "offscreen");

    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string bare = (QCoreApplication::applicationDirPath() + QStringLiteral("/barewindow")).toStdString();
    const std::vector<std::string> program{self, "--child", folder.path().toStdString()};
    const std::vector<std::string> baseline{bare};

    // interleave() starts each once, untimed, first: the files in the page cache, as for every start
    // after.
    std::vector<double> ourmb, baremb;
    bool allok = true;
    auto start = [&](const std::vector<std::string> &args, std::vector<double> &peaks) {
        const Run run = runchild(args);
        allok = allok && run.ok;
        peaks.push_back(run.peakkb / 1024.0);
    };
    const std::vector<keldo::bench::Timing> timings = keldo::bench::interleave(
        {{QStringLiteral("bare Qt program, one window painted"), [&] { start(baseline, baremb); }},
         {QStringLiteral("program, main window painted"), [&] { start(program, ourmb); }, {}, 1.5}},
        rounds);
    if (!allok) {
        std::fprintf(stderr, "a child did not end after its first paint\n");
        return 1;
    }
    keldo::bench::report(QStringLiteral("start-up, as processes"), timings);
    // The first of each is the untimed warm-up.
    ourmb.erase(ourmb.begin());
    baremb.erase(baremb.begin());
    std::vector<double> above;
    for (size_t i = 0; i < ourmb.size(); ++i)
        above.push_back(ourmb[i] - baremb[i]);
    const keldo::bench::Spread o = keldo::bench::spread(ourmb), b = keldo::bench::spread(baremb),
                               a = keldo::bench::spread(above);
    std::printf("  peak memory, MB: min / median / max\n");
    std::printf("  %-52s %8.1f / %8.1f / %8.1f\n", "bare Qt program", b.min, b.median, b.max);
    std::printf("  %-52s %8.1f / %8.1f / %8.1f\n", "program", o.min, o.median, o.max);
    std::printf("  %-52s %8.1f / %8.1f / %8.1f   target 15 MB %s\n", "program above the bare one", a.min, a.median,
                a.max, a.median <= 15 ? "met" : "MISSED");
    return 0;
}
