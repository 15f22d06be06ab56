/*
 * Tests that printing rich text puts the right pages, words, positions and pictures on paper, by
 * printing to PDF files and reading them back with the pdfinfo, pdftotext and pdfimages tools. The
 * helpers run those tools and parse their output into page counts, words per page and word boxes
 * in points. Each test reads RTF into a QTextDocument or RichTextBox, prints it with margins in
 * twips (1440 to the inch, 20 to the point), and compares the result. initTestCase runs first and
 * stops the whole run if pdftotext cannot be found. Each PDF goes into the shared temporary
 * folder, named after its test or data row.
 */
#include "core/printing/printer.h"
#include "core/printing/printrichtext.h"
#include "core/richtext/richtextbox.h"
#include "core/richtext/rtfreader.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace keldo;

namespace {

// Waits with no time limit. A failing tool only logs its stderr, and its stdout is still returned,
// so the caller's check fails on empty or partial text.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qWarning() << program << "failed:" << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pagecount(const QString &pdf)
{
    // pdfinfo prints a "Pages:" line. When that line is missing the result is -1, which no
    // expected count equals.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run("pdfinfo", {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The words of each page, in reading order.
QList<QStringList> pagewords(const QString &pdf)
{
    QList<QStringList> pages;
    // pdftotext ends every page with a form feed, so splitting on it yields one more piece than
    // there are pages.
    for (const QString &page : run("pdftotext", {pdf, "-"}).split(u'\f')) {
        pages << page.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }
    // For example "A\fB\f" splits into "A", "B" and an empty last piece, which is dropped, leaving
    // two pages. An empty document gives "\f", which leaves one page with no words.
    if (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast(); // after the last form feed
    return pages;
}

// The first word's box on the first page, in points: xMin, yMin.
QPointF firstword(const QString &pdf)
{
    // With -bbox, pdftotext writes one element per word with its box; -l 1 limits the output to
    // page one. The first match is the first word, and (-1, -1) stands for no word at all.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\""))
            .match(run("pdftotext", {"-bbox", "-l", "1", pdf, "-"}));
    return match.hasMatch() ? QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QPointF(-1, -1);
}

// Hex text of a 2×2 grey PNG, the form that an RTF \pict group with \pngblip holds its picture
// data in.
QString pnghex()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toHex());
}

// count paragraphs "Line1" to "LineN" in 12-point Arial (\fs24 counts half-points).
QString numberedlines(int count)
{
    QString source = QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ");
    for (int i = 1; i <= count; ++i)
        source += QStringLiteral("Line%1\\par ").arg(i);
    return source + u'}';
}

} // namespace

class tst_printrichtext : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void paginates_data();
    void paginates();
    void keepsmargins();
    void keepsindents_data();
    void keepsindents();
    void printsselection();
    void printspictures();
    void reportsfailedjob();

private:
    QTemporaryDir m_dir;
};

void tst_printrichtext::initTestCase()
{
    installfontsubstitutes();
    // Only pdftotext is checked here; pdfinfo and pdfimages are assumed to come with it.
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "poppler-utils is needed (scripts/setup)");
}

void tst_printrichtext::paginates_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("firstword");
    QTest::addColumn<QString>("lastword");

    QTest::newRow("one page") << R"({\rtf1 Dear John,\par Thank you.\par})" << 1 << "Dear"
                              << "you.";
    QTest::newRow("three pages") << numberedlines(120) << 3 << "Line1"
                                 << "Line120";
    // No words at all. The checks below compare all.value(0), an empty string on an empty list,
    // with "".
    QTest::newRow("empty document") << R"({\rtf1})" << 1 << ""
                                    << "";
    QTest::newRow("page break") << R"({\rtf1 First\page Second\par})" << 2 << "First"
                                << "Second";
    // A picture taller than two pages: the page it runs on to is left out, the text after it printed.
    QTest::newRow("picture taller than a page")
        << QStringLiteral(R"({\rtf1{\pict\pngblip\picwgoal1440\pichgoal31680 %1}\par After\par})").arg(pnghex()) << 2
        << "After"
        << "After";
}

void tst_printrichtext::paginates()
{
    QFETCH(QString, source);
    QFETCH(int, pages);
    QFETCH(QString, firstword);
    QFETCH(QString, lastword);
    QTextDocument document;
    QVERIFY(readrtf(source, document));
    // Named after the data tag, so each row writes and reads its own file.
    const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    Printer printer(pdfbackend(pdf));
    // From character 0 to the end of the document, with one-inch margins on all four sides.
    QVERIFY(printrichtext(document, 0, document.characterCount(), 1440, 1440, 1440, 1440, printer));

    QCOMPARE(pagecount(pdf), pages);
    const QList<QStringList> words = pagewords(pdf);
    QStringList all;
    for (const QStringList &page : words)
        all << page;
    QCOMPARE(all.value(0), firstword);
    QCOMPARE(all.isEmpty() ? QString() : all.last(), lastword);
    if (QByteArray(QTest::currentDataTag()) == "three pages") {
        // Every line once, in order, and each page full before the next begins.
        QStringList expected;
        for (int i = 1; i <= 120; ++i)
            expected << QStringLiteral("Line%1").arg(i);
        QCOMPARE(all, expected);
        // Two full pages hold the same number of lines. The bound of more than 40 rules out a
        // first page that is nearly empty.
        QVERIFY(words[0].size() > 40 && words[0].size() == words[1].size());
    }
}

void tst_printrichtext::keepsmargins()
{
    // Margins count from the paper's edges, whatever the printer cannot print at its edges.
    QTextDocument document;
    QVERIFY(readrtf(QStringLiteral(R"({\rtf1 Margin\par})"), document));
    const QString pdf = m_dir.filePath(QStringLiteral("margins.pdf"));
    Printer printer(pdfbackend(pdf));
    // The first two margins land as left and top: 2880 / 20 = 144 pt across and 2160 / 20 = 108 pt
    // down, whatever the printable area of the paper is.
    QVERIFY(printrichtext(document, 0, document.characterCount(), 2880, 2160, 1440, 1440, printer));
    const QPointF at = firstword(pdf);
    QVERIFY2(std::abs(at.x() - 144) < 1.5, qPrintable(QString::number(at.x())));
    // yMin is the top of the word's box, which sits at or a little below the top margin, so up to
    // 6 pt below it is allowed.
    QVERIFY2(at.y() >= 108 - 0.5 && at.y() < 108 + 6, qPrintable(QString::number(at.y())));

    // A centred paragraph is centred between the margins.
    QVERIFY(readrtf(QStringLiteral(R"({\rtf1\qc Middle\par})"), document));
    const QString centred = m_dir.filePath(QStringLiteral("centred.pdf"));
    Printer other(pdfbackend(centred));
    QVERIFY(printrichtext(document, 0, document.characterCount(), 1440, 1440, 1440, 1440, other));
    const QRegularExpressionMatch word =
        QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""))
            .match(run("pdftotext", {"-bbox", centred, "-"}));
    QVERIFY(word.hasMatch());
    // The midpoint of the word's xMin and xMax.
    const double middle = (word.captured(1).toDouble() + word.captured(2).toDouble()) / 2;
    // Twips to points: 12240 / 20 = 612, so with equal side margins the text should centre on 306.
    const double paperwidth = other.width() / 20.0;
    QVERIFY2(std::abs(middle - paperwidth / 2) < 2, qPrintable(QString::number(middle)));
}

void tst_printrichtext::keepsindents_data()
{
    // Where a word lands, in points from the paper's left edge, with one-inch page margins.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("rightedge");
    QTest::addColumn<double>("x");

    // Each x is the 72 pt margin plus indents in twips / 20. \li1440 gives 72 + 72 = 144, \fi720
    // gives 72 + 36 = 108, and \li1440\fi-720 starts its first line at 144 − 36 = 108.
    QTest::newRow("left indent") << R"({\rtf1\li1440 Indented\par})"
                                 << "Indented" << false << 144.0;
    QTest::newRow("first line") << R"({\rtf1\fi720 First\par})"
                                << "First" << false << 108.0;
    QTest::newRow("hanging") << R"({\rtf1\li1440\fi-720 Hang\par})"
                             << "Hang" << false << 108.0;
    QTest::newRow("tab stop") << R"({\rtf1\tx2880 a\tab Tabbed\par})"
                              << "Tabbed" << false << 216.0;
    // Tab stops count from the margin, not from where an indented line starts.
    QTest::newRow("tab in a hanging paragraph") << R"({\rtf1\li1440\fi-720\tx1440 a\tab Hung\par})"
                                                << "Hung" << false << 144.0;
    // The left indent does not move the stop: 72 + 2160 / 20 = 180, not 216.
    QTest::newRow("tab in an indented paragraph") << R"({\rtf1\li720\tx2160 a\tab Stop\par})"
                                                  << "Stop" << false << 180.0;
    // Right-aligned, so the word's right edge is checked: 612 paper − 72 margin − 72 indent = 468.
    QTest::newRow("right indent") << R"({\rtf1\qr\ri1440 Right\par})"
                                  << "Right" << true << 612.0 - 144.0;
}

void tst_printrichtext::keepsindents()
{
    QFETCH(QString, source);
    QFETCH(QString, word);
    QFETCH(bool, rightedge);
    QFETCH(double, x);
    QTextDocument document;
    QVERIFY(readrtf(source, document));
    const QString pdf = m_dir.filePath(QStringLiteral("indent %1.pdf").arg(QTest::currentDataTag()));
    Printer printer(pdfbackend(pdf));
    // 12240 twips is 8.5 inches. Every expected x above depends on this width.
    QCOMPARE(printer.width(), 12240.0); // US Letter
    QVERIFY(printrichtext(document, 0, document.characterCount(), 1440, 1440, 1440, 1440, printer));
    // Finds the box of the named word itself, capturing its xMin and xMax.
    const QRegularExpressionMatch match =
        QRegularExpression(
            QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">%1<").arg(word))
            .match(run("pdftotext", {"-bbox", pdf, "-"}));
    QVERIFY(match.hasMatch());
    // Right-aligned rows are judged by the word's right edge, the others by its left edge.
    const double at = match.captured(rightedge ? 2 : 1).toDouble();
    QVERIFY2(std::abs(at - x) < 1.5, qPrintable(QString::number(at)));
}

void tst_printrichtext::printsselection()
{
    RichTextBox box;
    box.settextrtf(QStringLiteral(R"({\rtf1 Alpha Beta\par\qc Gamma Delta\par Epsilon\par})"));
    QTextCursor cursor = box.textCursor();
    // The paragraph break counts as one character: "Beta" starts at 6, and 17 lies just after the
    // space behind "Gamma", so no part of "Delta" is selected.
    cursor.setPosition(6);
    cursor.setPosition(17, QTextCursor::KeepAnchor); // "Beta" to "Gamma"
    box.setTextCursor(cursor);

    const QString pdf = m_dir.filePath(QStringLiteral("selection.pdf"));
    // printrichtextselection takes no Printer, so the PDF backend is set for it beforehand.
    setprinterbackend(pdfbackend(pdf));
    QVERIFY(printrichtextselection(box, 1440, 1440, 1440, 1440));
    QCOMPARE(pagewords(pdf), QList<QStringList>{QStringList({"Beta", "Gamma"})});
    // The box is as it was.
    QCOMPARE(box.textCursor().selectionStart(), 6);
    QCOMPARE(box.textCursor().selectionEnd(), 17);
    // text() joins the paragraphs with CR LF.
    QCOMPARE(box.text(), QStringLiteral("Alpha Beta\r\nGamma Delta\r\nEpsilon"));

    // Nothing selected: the whole document.
    cursor.clearSelection();
    // Clearing the selection keeps the cursor's position, yet the whole document is printed.
    box.setTextCursor(cursor);
    const QString whole = m_dir.filePath(QStringLiteral("whole.pdf"));
    setprinterbackend(pdfbackend(whole));
    QVERIFY(printrichtextselection(box, 1440, 1440, 1440, 1440));
    QCOMPARE(pagewords(whole).value(0), QStringList({"Alpha", "Beta", "Gamma", "Delta", "Epsilon"}));
}

void tst_printrichtext::printspictures()
{
    // A picture of the document goes to paper with it, also when only part of the text is printed.
    RichTextBox box;
    box.settextrtf(
        QStringLiteral(R"({\rtf1 Before\par Logo {\pict\pngblip\picwgoal720\pichgoal720 %1} here\par})").arg(pnghex()));
    QTextCursor cursor = box.textCursor();
    // "Before" plus its paragraph break is 7 characters, so the selection starts at "Logo".
    cursor.setPosition(7);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    const QString pdf = m_dir.filePath(QStringLiteral("picture.pdf"));
    setprinterbackend(pdfbackend(pdf));
    QVERIFY(printrichtextselection(box, 1440, 1440, 1440, 1440));
    // The picture, an object character, adds no word of its own.
    QCOMPARE(pagewords(pdf).value(0), QStringList({"Logo", "here"}));
    // pdfimages -list prints two header lines before one line per image, and mid(2) drops them.
    const QStringList images = run("pdfimages", {"-list", pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QCOMPARE(images.size(), 1);
    // Two pixels across half an inch.
    QVERIFY2(images[0].simplified().contains(QStringLiteral("image 2 2 ")), qPrintable(images[0]));
    // 720 twips is half an inch, and 2 pixels across it make 4 per inch, which appears in the
    // x-ppi and y-ppi columns.
    QVERIFY2(images[0].simplified().contains(QStringLiteral(" 4 4 ")), qPrintable(images[0]));
}

void tst_printrichtext::reportsfailedjob()
{
    // The backend fails the next job with this message.
    auto backend = std::make_unique<RecordingBackend>();
    backend->failnextjob = QStringLiteral("Out of paper");
    Printer printer(std::move(backend));
    QTextDocument document;
    QVERIFY(readrtf(QStringLiteral(R"({\rtf1 x})"), document));
    const QuietPrintFailures quiet;
    // The failure comes back as false, and lasterror carries the backend's message.
    QVERIFY(!printrichtext(document, 0, document.characterCount(), 1440, 1440, 1440, 1440, printer));
    QVERIFY(printer.lasterror().contains(QStringLiteral("Out of paper")));

    // Margins wider than the paper still make the job's one page.
    auto recording = std::make_unique<RecordingBackend>();
    // The raw pointer is kept so jobs can be read after ownership moves into the Printer. It stays
    // valid while wide lives.
    RecordingBackend *pages = recording.get();
    Printer wide(std::move(recording));
    // The side margins add up to 18000 twips. The job still goes to the backend exactly once.
    QVERIFY(printrichtext(document, 0, document.characterCount(), 9000, 1440, 9000, 1440, wide));
    QCOMPARE(pages->jobs, 1);
}

QTEST_MAIN(tst_printrichtext)
#include "tst_printrichtext.moc"
