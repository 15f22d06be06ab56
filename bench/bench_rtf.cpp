// Rich text on a long letter book: reading RTF into a document and writing it back, against putting
// the same text into a document as plain text and reading it out again, in the same run.
//
//   bench_rtf [paragraphs]

#include "core/richtext/rtfreader.h"
#include "core/richtext/rtfwriter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace keldo;

namespace {

// The median of five runs, in milliseconds.
double median(const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication application(argc, argv);
    const int paragraphs = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;

    // A letter paragraph with a few format changes, a tag and characters beyond ASCII.
    QString source = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                                    "{\\colortbl;\\red0\\green0\\blue255;}\n");
    QString plain;
    for (int i = 0; i < paragraphs; ++i) {
        source +=
            QStringLiteral("\\pard\\qj\\sa120 Dear \\b <firstname>\\b0 , thank you for the visit to "
                           "{\\i 12 Elm Street} on \\cf1 Sunday\\cf0 ; the caf\\'e9 \\u8212? is next door.\\par\n");
        plain += QStringLiteral("Dear <firstname>, thank you for the visit to 12 Elm Street on Sunday; the caf\u00e9 "
                                "\u2014 is next door.\n");
    }
    source += u'}';

    QTextDocument document;
    const double baseline = median([&] {
        QTextDocument copy;
        copy.setPlainText(plain);
        (void)copy.toPlainText();
    });
    const double reading = median([&] { readrtf(source, document); });
    QString written;
    const double writing = median([&] { written = writertf(document); });

    std::printf("paragraphs %d, source %lld characters\n", paragraphs, static_cast<long long>(source.size()));
    std::printf("plain text in and out (baseline): %8.1f ms\n", baseline);
    std::printf("read RTF:                         %8.1f ms  %5.1f x baseline\n", reading, reading / baseline);
    std::printf("write RTF:                        %8.1f ms  %5.1f x baseline\n", writing, writing / baseline);
    return written.isEmpty() ? 1 : 0;
}
