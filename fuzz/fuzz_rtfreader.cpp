// Feeds arbitrary bytes to the rich-text reader as a file and as pasted text, lays the result out,
// checks that the writer's output reads back to the same source, and that the bytes taken as a
// plain value (as the letter merge inserts one) read back as themselves, and that the depth check
// agrees with the read.

#include "core/richtext/rtfreader.h"
#include "core/richtext/rtfwriter.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    // Broken pictures make the image readers complain on every run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString source = keldo::rtffrombytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    QTextDocument document;
    keldo::RtfReading reading;
    if (!keldo::readrtf(source, document, &reading))
        return 0;
    // Files are refused by the depth check before reading: it must see the groups the reader keeps.
    if (keldo::rtfnestsdeeperthankept(source) != reading.toodeep)
        std::abort();
    document.setTextWidth(600);
    document.documentLayout()->documentSize();

    const QString written = keldo::writertf(document);
    QTextDocument again;
    if (!keldo::readrtf(written, again))
        std::abort();
    if (keldo::writertf(again) != written) {
        std::fprintf(stderr, "unstable:\n%s\n---\n%s\n", qPrintable(written), qPrintable(keldo::writertf(again)));
        std::abort();
    }

    // Any text put into a source as a value reads back as itself, line breaks as paragraphs.
    QTextDocument value;
    // The closing mark is the document's own end, so a line break that ends the value stays.
    if (!keldo::readrtf(QStringLiteral("{\\rtf1 ") + keldo::rtftext(source) + QStringLiteral("\\par}"), value))
        std::abort();
    QString expected;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'\r' || c == u'\n') {
            expected += QChar::ParagraphSeparator;
            if (c == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n')
                ++i;
        } else if (c == u'\t' || (c.unicode() >= 0x20 && !(c.unicode() >= 0x7f && c.unicode() < 0xa0))) {
            expected += c;
        }
    }
    if (value.toRawText() != expected) {
        std::fprintf(stderr, "value changed:\n%s\n---\n%s\n", qPrintable(expected), qPrintable(value.toRawText()));
        std::abort();
    }

    QTextDocument pasted;
    pasted.setPlainText(QStringLiteral("before after"));
    QTextCursor cursor(&pasted);
    cursor.setPosition(7);
    keldo::insertrtf(source, cursor);

    // Font caches are trimmed by timers; without an event loop they would only grow.
    static int runs = 0;
    if (++runs % 500 == 0)
        QCoreApplication::processEvents();
    return 0;
}
