// Rich text on a long letter book: reading RTF into a document grows with the source's size alone.
// A source ten times as long must read in at most twelve times as long, in the same run, rounds
// interleaved. The bare baseline at each size puts the document's own runs into an empty document
// with one QTextCursor, as fast as Qt takes them: what no reader can beat, and how Qt's own text
// document grows. Writing the document back is timed alongside.
//
// The word processor's Open of the same letters, from the file until the window shows it painted,
// must take at most twice the reader alone.
//
//   bench_rtf [paragraphs, 40000] [rounds, 5]

#include "bench/benchsupport.h"
#include "core/richtext/richtextbox.h"
#include "core/richtext/rtfreader.h"
#include "core/richtext/rtfwriter.h"
#include "correspondence/wordprocessor/frmdocument.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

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

// The document's text in the fewest insertions: runs of one character format, paragraph ends kept in
// the run before them where the format goes on, and the paragraph format to set after a run that
// starts a paragraph of another format.
struct Run {
    QString text;
    QTextCharFormat format;
    std::optional<QTextBlockFormat> nextblock;
};

std::vector<Run> runsof(const QTextDocument &document)
{
    std::vector<Run> runs;
    const auto add = [&runs](const QString &text, const QTextCharFormat &format) {
        if (!runs.empty() && !runs.back().nextblock && runs.back().format == format)
            runs.back().text += text;
        else
            runs.push_back({text, format, {}});
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            add(fragment.fragment().text(), fragment.fragment().charFormat());
        const QTextBlock next = block.next();
        if (!next.isValid())
            break;
        add(QString(QChar::ParagraphSeparator), next.charFormat());
        if (next.blockFormat() != block.blockFormat())
            runs.back().nextblock = next.blockFormat();
    }
    return runs;
}

// The bare baseline: the runs into an empty document set up as the reader sets it up.
void insertruns(QTextDocument &document, const QTextDocument &like, const std::vector<Run> &runs)
{
    document.setUndoRedoEnabled(false);
    document.setDefaultTextOption(like.defaultTextOption());
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.setBlockFormat(like.begin().blockFormat());
    cursor.setBlockCharFormat(like.begin().charFormat());
    for (const Run &run : runs) {
        cursor.insertText(run.text, run.format);
        if (run.nextblock)
            cursor.setBlockFormat(*run.nextblock);
    }
    cursor.endEditBlock();
}

bool writefile(const QString &path, const QString &source)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(source.toLatin1()) == source.size() && file.flush();
}

// The word processor's document window as the user has it before Open: shown, empty, at a size
// of a frame on a common screen.
std::unique_ptr<frmDocument> shownwindow()
{
    auto window = std::make_unique<frmDocument>(1);
    window->resize(1000, 700);
    bench::painted(*window);
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    const int small = argc > 1 ? std::max(1, atoi(argv[1])) : 40000;
    const int rounds = argc > 2 ? std::max(5, atoi(argv[2])) : 5;
    const int large = small * 10;

    const QString smallsource = lettersource(small);
    const QString largesource = lettersource(large);
    QTemporaryDir folder;
    const QString smallfile = folder.filePath(QStringLiteral("small.rtf"));
    const QString largefile = folder.filePath(QStringLiteral("large.rtf"));
    if (!folder.isValid() || !writefile(smallfile, smallsource) || !writefile(largefile, largesource)) {
        std::fprintf(stderr, "The letters cannot be written to a temporary folder.\n");
        return 1;
    }
    QString written;
    const auto read = [](const QString &source) {
        QTextDocument document;
        readrtf(source, document);
        return document.blockCount();
    };
    QTextDocument smalldocument;
    readrtf(smallsource, smalldocument);
    QTextDocument largedocument;
    readrtf(largesource, largedocument);
    const std::vector<Run> smallruns = runsof(smalldocument);
    const std::vector<Run> largeruns = runsof(largedocument);
    const auto bare = [](const QTextDocument &like, const std::vector<Run> &runs) {
        QTextDocument document;
        insertruns(document, like, runs);
        return document.blockCount();
    };
    std::unique_ptr<frmDocument> window;
    const auto newwindow = [&window] {
        window.reset();
        window = shownwindow();
    };
    const auto open = [&window](const QString &file, int paragraphs) {
        if (!window->openfile(file) || window->rtfText->document()->blockCount() != paragraphs) {
            std::fprintf(stderr, "The word processor did not open %s whole.\n", qPrintable(file));
            std::exit(1);
        }
        bench::painted(*window);
    };
    {
        QTextDocument same;
        insertruns(same, smalldocument, smallruns);
        if (same.toHtml() != smalldocument.toHtml()) {
            std::fprintf(stderr, "The bare insertion does not give the document the reader gives.\n");
            return 1;
        }
    }

    const std::vector<bench::Timing> timings = bench::interleave(
        {
            {QStringLiteral("bare insertion, %1 paragraphs (baseline)").arg(small),
             [&] { (void)bare(smalldocument, smallruns); }},
            {QStringLiteral("read %1 paragraphs").arg(small), [&] { (void)read(smallsource); }},
            {QStringLiteral("bare insertion, %1 paragraphs").arg(large), [&] { (void)bare(largedocument, largeruns); }},
            {QStringLiteral("read %1 paragraphs, against reading %2").arg(large).arg(small),
             [&] { (void)read(largesource); },
             {},
             12,
             1},
            {QStringLiteral("write %1 paragraphs").arg(large), [&] { written = writertf(largedocument); }},
            {QStringLiteral("word processor opens %1, against reading them").arg(small),
             [&] { open(smallfile, small); }, newwindow, 2, 1},
            {QStringLiteral("word processor opens %1, against reading them").arg(large),
             [&] { open(largefile, large); }, newwindow, 2, 3},
        },
        rounds);
    bench::report(QStringLiteral("RTF, %1 and %2 paragraphs (%3 and %4 characters, %5 and %6 runs)")
                      .arg(small)
                      .arg(large)
                      .arg(smallsource.size())
                      .arg(largesource.size())
                      .arg(smallruns.size())
                      .arg(largeruns.size()),
                  timings);
    bench::reportratio(QStringLiteral("read %1 paragraphs against bare insertion").arg(large), timings[3], timings[2]);
    window.reset();
    return written.isEmpty() ? 1 : 0;
}
