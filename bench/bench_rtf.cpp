// Rich text on a long letter book: reading RTF into a document grows with the source's size alone.
// A source ten times as long must read in at most twelve times as long, in the same run, rounds
// interleaved; reading a tenth of it is the baseline. Writing the document back is timed alongside.
//
//   bench_rtf [paragraphs, 40000] [rounds, 5]

#include "bench/benchsupport.h"
#include "core/richtext/rtfreader.h"
#include "core/richtext/rtfwriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

using namespace keldo;

namespace {

// A letter paragraph with a few format changes, a tag and characters beyond ASCII.
QString lettersource(int paragraphs)
{
    QString source = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                                    "{\\colortbl;\\red0\\green0\\blue255;}\n");
    const QString paragraph =
        QStringLiteral("\\pard\\qj\\sa120 Dear \\b <firstname>\\b0 , thank you for the visit to "
                       "{\\i 12 Elm Street} on \\cf1 Sunday\\cf0 ; the caf\\'e9 \\u8212? is next door.\\par\n");
    source.reserve(source.size() + paragraph.size() * paragraphs + 1);
    for (int i = 0; i < paragraphs; ++i)
        source += paragraph;
    source += u'}';
    return source;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication application(argc, argv);
    const int small = argc > 1 ? std::max(1, atoi(argv[1])) : 40000;
    const int rounds = argc > 2 ? std::max(5, atoi(argv[2])) : 5;
    const int large = small * 10;

    const QString smallsource = lettersource(small);
    const QString largesource = lettersource(large);
    QString written;
    const auto read = [](const QString &source) {
        QTextDocument document;
        readrtf(source, document);
        return document.blockCount();
    };
    QTextDocument largedocument;
    readrtf(largesource, largedocument);

    const std::vector<bench::Timing> timings = bench::interleave(
        {
            {QStringLiteral("read %1 paragraphs (baseline)").arg(small), [&] { (void)read(smallsource); }},
            {QStringLiteral("read %1 paragraphs").arg(large), [&] { (void)read(largesource); }, {}, 12},
            {QStringLiteral("write %1 paragraphs").arg(large), [&] { written = writertf(largedocument); }},
        },
        rounds);
    bench::report(QStringLiteral("RTF, %1 and %2 paragraphs (%3 and %4 characters)")
                      .arg(small)
                      .arg(large)
                      .arg(smallsource.size())
                      .arg(largesource.size()),
                  timings);
    return written.isEmpty() ? 1 : 0;
}
