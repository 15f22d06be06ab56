// Rich text from outside (templates, pasted source) may be broken or made to hurt: the reader must
// end, stay small and keep its own output stable whatever it is given.

#include "core/richtext/rtfreader.h"
#include "core/richtext/rtfwriter.h"
#include "support/rtfsamples.h"

#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace keldo;
using namespace Qt::StringLiterals;

namespace {

// toRawText separates blocks with QChar::ParagraphSeparator; turning each into '\n' lets the
// expected texts in ends_data be written with plain newlines.
QString textof(const QTextDocument &document)
{
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// Reads the source and checks what must hold for any input: no more characters than the source
// has, and the writer's output read back and written again is the same source.
void checkstable(const QString &source)
{
    QTextDocument document;
    // A source the reader refuses is not checked further: only what it accepts must meet the size
    // and round-trip rules.
    if (!readrtf(source, document))
        return;
    // characterCount counts one more than the text because of the document's closing paragraph
    // separator, hence the +1. The message shows at most 200 characters of the source so a huge
    // input does not flood the log.
    QVERIFY2(document.characterCount() <= source.size() + 1, qPrintable(source.left(200)));
    const QString written = writertf(document);
    QTextDocument again;
    QVERIFY(readrtf(written, again));
    const QString rewritten = writertf(again);
    // The input is printed only when the two writings differ, before QCOMPARE records the failure.
    // A failed QCOMPARE returns from checkstable alone, so the loops that call it test
    // currentTestFailed themselves.
    if (written != rewritten) {
        qWarning().noquote() << "input:" << source.left(400);
        QCOMPARE(rewritten, written);
    }
}

QStringList seeds()
{
    QStringList sources;
    for (const test::RtfSample &sample : test::rtfsamples())
        sources << sample.source;
    sources << QStringLiteral(R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Verdana;}}{\colortbl;\red9\green8\blue7;}
\pard\qc\li720\sb100 {\b\f1\fs30\cf1 Title}\par\pard\tx720\tqr\tx2880 a\tab b\line c\par
{\field{\*\fldinst PAGE}{\fldrslt 1}} \u20320?\'e9{\v hidden}\page after\par})");
    QTextDocument ours;
    ours.setHtml(
        QStringLiteral("<p align=center><b>Bold</b> <i style='color:red'>red</i></p><p></p><p>x<sup>2</sup></p>"));
    sources << writertf(ours);
    return sources;
}

} // namespace

// QtTest runs the private slots in the order declared, and each slot ending in _data supplies the
// rows for the slot of the same name.
class tst_rtfhostile : public QObject {
    Q_OBJECT

private slots:
    void ends_data();
    void ends();
    void staysstable_data();
    void staysstable();
    void survivestruncation();
    void survivesmutation();
    void readingisfollowed_data();
    void readingisfollowed();
    void depthcheckagreeswithreading();
};

void tst_rtfhostile::ends_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");

    const auto repeat = [](const QString &piece, int times) { return piece.repeated(times); };
    // 100000 nested groups are past the limit, so they are dropped with their content and only the
    // letters around them stay.
    QTest::newRow("deep groups are skipped") << R"({\rtf1 a)" + repeat("{", 100000) + "x" + repeat("}", 100000) + "b}"
                                             << "ab";
    QTest::newRow("groups within the limit are read")
        << R"({\rtf1 a)" + repeat("{", 150) + "x" + repeat("}", 150) + "b}"
        << "axb";
    // Groups opened and never closed keep only the text read before them.
    QTest::newRow("deep groups never closed") << R"({\rtf1 a)" + repeat("{\\b ", 50000) << "a";
    QTest::newRow("closing braces only") << R"({\rtf1 a)" + repeat("}", 1000) << "a";
    // A control word of 100000 letters ends at the space and is dropped, as is an overlong numeric
    // parameter in the next row.
    QTest::newRow("long control word") << R"({\rtf1 a\)" + repeat("x", 100000) + " b}"
                                       << "ab";
    QTest::newRow("long number") << R"({\rtf1 a\fs)" + repeat("9", 100000) + " b}"
                                 << "ab";
    QTest::newRow("huge skip count") << R"({\rtf1\uc2147483647\u233 abc}x)" << QString::fromUtf8("\u00e9");
    // A \bin count larger than the rest of the source takes everything after it, leaving "a". A
    // negative count in the next row takes nothing, so "bc" is read as text.
    QTest::newRow("huge binary count") << R"({\rtf1 a\bin2147483647 bc})"
                                       << "a";
    QTest::newRow("negative binary count") << R"({\rtf1 a\bin-5 bc})"
                                           << "abc";
    QTest::newRow("many font entries") << R"({\rtf1{\fonttbl)" + repeat("{\\f1 A;}", 20000) + "}x}"
                                       << "x";
    QTest::newRow("many distinct fonts") << R"({\rtf1{\fonttbl)" +
                                                [] {
                                                    QString s;
                                                    for (int i = 0; i < 5000; ++i)
                                                        s += QStringLiteral("{\\f%1 F%1;}").arg(i);
                                                    return s;
                                                }()
                                                + "}x}"
                                         << "x";
    // \cf19999 names the last of the 20000 colour entries.
    QTest::newRow("many colours") << R"({\rtf1{\colortbl)" + repeat("\\red1;", 20000) + R"(}\cf19999 x})"
                                  << "x";
    QTest::newRow("many tab stops") << R"({\rtf1)" + repeat("\\tx100", 20000) + " x}"
                                    << "x";
    // 20000 \par words are expected to give 19999 newlines.
    QTest::newRow("many paragraphs") << R"({\rtf1 )" + repeat("\\par", 20000) + "}" << repeat("\n", 19999);
    QTest::newRow("picture data never ends") << R"({\rtf1 a{\pict\pngblip )" + repeat("89504e470d0a1a0a", 20000) << "a";
    QTest::newRow("star everywhere") << R"({\rtf1 \*\*\* a{\*}b{\*\*c}d})"
                                     << " abcd";
    // The _s literal keeps its NUL characters, both the bare one and the one after a backslash,
    // and none of them may reach the text.
    QTest::newRow("nul characters") << u"{\\rtf1 a\0b\\\0c}"_s << "abc";
}

void tst_rtfhostile::ends()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QTextDocument document;
    RtfReading reading;
    QVERIFY(readrtf(source, document, &reading));
    QCOMPARE(textof(document), text);
    // The standalone depth check must give the same answer that reading reported in toodeep.
    QCOMPARE(rtfnestsdeeperthankept(source), reading.toodeep);
}

void tst_rtfhostile::staysstable_data()
{
    // Inputs the fuzzer found unstable or fatal, smallest form.
    QTest::addColumn<QString>("source");
    QTest::newRow("control characters in a font name") << u"{\\rtf1{\\fonttbl{\\f0\0\t Arial;}}\\f0 x}"_s;
}

void tst_rtfhostile::staysstable()
{
    QFETCH(QString, source);
    checkstable(source);
}

void tst_rtfhostile::survivestruncation()
{
    // Every prefix of every seed, as a file cut short by a full disk would be.
    for (const QString &seed : seeds()) {
        // Prefixes start at five characters and grow one at a time to the whole seed. Stopping at
        // the first failure keeps later prefixes from adding more failures.
        for (qsizetype length = 5; length <= seed.size(); ++length) {
            checkstable(seed.left(length));
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void tst_rtfhostile::survivesmutation()
{
    // Characters changed, dropped, doubled and inserted at random, many at a time, from a fixed seed.
    const QString specials = QStringLiteral("{}\\;'*0123456789-? abcdefuvx");
    // The fixed seed makes every run apply the same edits, so a failure can be repeated.
    QRandomGenerator random(1252);
    const QStringList sources = seeds();
    for (int round = 0; round < 4000; ++round) {
        QString source = sources[random.bounded(int(sources.size()))];
        const int edits = 1 + random.bounded(8);
        // Because at is 5 plus bounded(size - 5), edits never touch the first five characters. For
        // a size of 10, at falls in 5..9. Editing stops once the source is six characters or
        // fewer.
        for (int e = 0; e < edits && source.size() > 6; ++e) {
            const int at = 5 + random.bounded(int(source.size()) - 5);
            switch (random.bounded(4)) {
            case 0:
                source[at] = specials[random.bounded(int(specials.size()))];
                break;
            case 1:
                // QString::remove stops at the end of the string, so a count past the end is
                // harmless.
                source.remove(at, 1 + random.bounded(20));
                break;
            case 2:
                source.insert(at, source.mid(random.bounded(int(source.size())), 1 + random.bounded(40)));
                break;
            default:
                // Any UTF-16 code unit may be inserted, including NUL and lone surrogates.
                source.insert(at, QChar(char16_t(random.bounded(0x10000))));
                break;
            }
        }
        checkstable(source);
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_rtfhostile::readingisfollowed_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("toodeep");
    QTest::addColumn<bool>("followed"); // long enough to hear of its progress
    QTest::newRow("groups past the limit")
        << R"({\rtf1 a)" + QString(250, u'{') + "x" + QString(250, u'}') + "b}" << true << false;
    QTest::newRow("past the limit, never closed")
        << R"({\rtf1 a)" + QStringLiteral("{\\b ").repeated(300) << true << false;
    QTest::newRow("groups within the limit")
        << R"({\rtf1 a)" + QString(150, u'{') + "x" + QString(150, u'}') + "b}" << false << false;
    QTest::newRow("long letter") << R"({\rtf1 )" + QStringLiteral("Dear {\\b reader}\\par ").repeated(20000) + "}"
                                 << false << true;
    // Counting the outer group, 201 levels set toodeep and the next row's 200 levels do not.
    QTest::newRow("one group past the limit")
        << R"({\rtf1 )" + QString(200, u'{') + "x" + QString(200, u'}') + "}" << true << false;
    QTest::newRow("at the limit") << R"({\rtf1 )" + QString(199, u'{') + "x" + QString(199, u'}') + "}" << false
                                  << false;
    // Escaped braces, braces inside \bin data and braces after the outer group closes must not
    // count toward the depth.
    QTest::newRow("escaped braces are text")
        << R"({\rtf1 )" + QStringLiteral("\\{").repeated(300) + "}" << false << false;
    QTest::newRow("braces in binary data")
        << R"({\rtf1 a{\pict\bin300 )" + QString(300, u'{') + "}b}" << false << false;
    QTest::newRow("after the document's end") << R"({\rtf1 a})" + QString(300, u'{') << false << false;
}

// A caller learns that text nested too deeply was left out, and hears of a long read as it goes.
void tst_rtfhostile::readingisfollowed()
{
    QFETCH(QString, source);
    QFETCH(bool, toodeep);
    QFETCH(bool, followed);
    RtfReading reading;
    QList<qsizetype> heard;
    // The callback checks that the total is the source length and records every position it is
    // told.
    reading.progress = [&](qsizetype read, qsizetype total) {
        QCOMPARE(total, source.size());
        heard << read;
    };
    QTextDocument document;
    QVERIFY(readrtf(source, document, &reading));
    QCOMPARE(reading.toodeep, toodeep);
    QCOMPARE(rtfnestsdeeperthankept(source), toodeep);
    // Only long sources report progress. Positions never go backwards, and none equals the full
    // length.
    QCOMPARE(!heard.isEmpty(), followed);
    QVERIFY(std::is_sorted(heard.begin(), heard.end()));
    QVERIFY(heard.isEmpty() || heard.last() < source.size());
}

// Callers refuse a source by the depth check before reading it, so the check must see exactly the
// groups the reader keeps: random sources around the limit, built from what moves the depth.
void tst_rtfhostile::depthcheckagreeswithreading()
{
    // The pieces are raw and escaped braces, a hex-escaped brace, \bin with positive, zero,
    // negative and absent counts that may swallow following braces, \b, which begins like \bin,
    // and a lone backslash.
    const QStringList pieces{"{",     "{",    "}",        "\\{",    "\\}", "\\\\", "\\'7b", "\\bin2 ",
                             "\\bin", "\\b ", "\\bin-1 ", "\\bin0", "x",   "\\",   "\\par "};
    QRandomGenerator random(1278);
    int deep = 0;
    for (int round = 0; round < 600; ++round) {
        // bounded(15) gives 185 to 199 opening braces. With the outer group that is 186 to 200
        // levels, near the limit, so the random pieces push some sources over it and leave others
        // under.
        QString source = QStringLiteral("{\\rtf1 ") + QString(185 + random.bounded(15), u'{');
        for (int i = 0; i < 60; ++i)
            source += pieces[random.bounded(int(pieces.size()))];
        QTextDocument document;
        RtfReading reading;
        QVERIFY(readrtf(source, document, &reading));
        // Only the random tail, from position 190 on, is printed on failure.
        QVERIFY2(rtfnestsdeeperthankept(source) == reading.toodeep, qPrintable(source.mid(190)));
        // Adding the bool counts 1 for each round that went too deep.
        deep += reading.toodeep;
    }
    // Both answers came up often enough to mean something.
    QVERIFY(deep > 50 && deep < 550);
}

QTEST_MAIN(tst_rtfhostile)
#include "tst_rtfhostile.moc"
