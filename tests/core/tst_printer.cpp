/*
 * Drives the program's Printer through a recording backend that logs each begin, text, line, paint
 * and new-page operation. The tests check positions in twips, the font carried with each text,
 * wrapping and page flow, job boundaries and error reporting. init installs a fresh recording
 * printer and a dialog service that collects every message box into boxes, so a test can count how
 * often a failure was shown; cleanup removes the service. The PDF tests swap in a backend that
 * writes a real file and inspect it with the pdftotext, pdfinfo and pdffonts tools. They also
 * cover write failures from a missing folder, a folder or pipe at the path, a read-only file and a
 * full disk.
 */
#include "core/printing/printer.h"
#include "core/ui/dialogs.h"

#include "filesizelimit.h"
#include "nonfiles.h"
#include "recordingprinter.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QTest>

using namespace keldo;

namespace {

// Records the boxes the printer shows; answers nothing else.
class SeenBoxes : public DialogService {
public:
    // Points at the test's boxes list, which it does not own. message appends "title: text" to it,
    // confirm and askyesno answer yes, the file pickers return an empty path, and printdialog
    // declines.
    QStringList *seen;
    explicit SeenBoxes(QStringList *list) : seen(list) {}
    void message(QWidget *, const QString &title, const QString &text) override { seen->append(title + ": " + text); }
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
    bool askyesno(QWidget *, const QString &, const QString &) override { return true; }
    QString openfile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString savefile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool printdialog(QWidget *, QPrinter *, bool, bool *) override { return false; }
};

// Starts the program and waits with no time limit. Returns its standard output decoded as UTF-8,
// or an empty string when it did not finish, so the contains checks that follow fail.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class tst_printer : public QObject {
    Q_OBJECT

    RecordingBackend *recording = nullptr;
    // Filled by SeenBoxes and cleared in init, so each test counts only its own boxes.
    QStringList boxes;

    // Picks the operations of one kind from the log of the backend installed last. For that reason
    // longTextGoesOnOverLines reassigns recording when it installs a second one.
    std::vector<PrintOperation> ofkind(PrintOperation::Kind kind) const
    {
        return test::operationsofkind(*recording, kind);
    }

private slots:
    void init()
    {
        // Each test starts on a newly installed recording printer. The returned backend lets the
        // test read the log, count jobs and set failnextjob.
        recording = test::installrecordingprinter("Arial", 10);
        boxes.clear();
        setdialogs(std::make_unique<SeenBoxes>(&boxes));
    }

    void cleanup() { setdialogs(nullptr); }

    // Positions are given in millimetres and expected in twips at 56.7 twips a millimetre: 15 mm
    // gives 850.5, 185 mm gives 10489.5, and 2.25 mm gives 127.575.
    void millimetres_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("twipsx");
        QTest::addColumn<double>("twipsy");
        QTest::newRow("record sheet corner") << 15.0 << 15.0 << 850.5 << 850.5;
        QTest::newRow("list page break") << 20.0 << 185.0 << 1134.0 << 10489.5;
        QTest::newRow("listing terms column") << 110.0 << 85.0 << 6237.0 << 4819.5;
        QTest::newRow("fraction of a millimetre") << 0.5 << 2.25 << 28.35 << 127.575;
        QTest::newRow("origin") << 0.0 << 0.0 << 0.0 << 0.0;
    }

    void millimetres()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, twipsx);
        QFETCH(double, twipsy);
        setprintxy(x, y);
        // Compared as float, so that double rounding in the multiplication, as with 127.575, does
        // not fail an equal value.
        QCOMPARE(float(printer().currentx()), float(twipsx));
        QCOMPARE(float(printer().currenty()), float(twipsy));
        // print draws at the current position, so the recorded text must land exactly where
        // setprintxy put it.
        printer().print("here");
        printer().enddoc();
        const auto texts = ofkind(PrintOperation::Text);
        QCOMPARE(texts.size(), size_t(1));
        QCOMPARE(float(texts[0].at.x()), float(twipsx));
        QCOMPARE(float(texts[0].at.y()), float(twipsy));
    }

    void setprintxLeavesY()
    {
        // Setting one axis leaves the other as it was. A y of 40 mm stays 2268 twips after x is
        // set, and x stays 850.5 after y changes.
        setprinty(40);
        setprintx(15);
        QCOMPARE(float(printer().currenty()), 40 * 56.7f);
        setprinty(50);
        QCOMPARE(float(printer().currentx()), 850.5f);
    }

    void printlineInTwips()
    {
        // printline takes millimetres at both ends: (20,20) to (240,20) becomes 1134,1134 to
        // 13608,1134. Drawing it opens a job, so one job is counted after enddoc.
        printline(20, 20, 240, 20);
        printer().enddoc();
        const auto lines = ofkind(PrintOperation::Line);
        QCOMPARE(lines.size(), size_t(1));
        QCOMPARE(lines[0].at, QPointF(1134, 1134));
        QCOMPARE(float(lines[0].to.x()), 13608.0f);
        QCOMPARE(float(lines[0].to.y()), 1134.0f);
        QCOMPARE(recording->jobs, 1);
    }

    void lineEndsAndStays()
    {
        Printer &p = printer();
        const double height = p.textheight();
        QVERIFY(height > 150 && height < 300); // one line of 10 point, in twips
        // printstay moves x right by the text's width and keeps y. print draws, then puts x back
        // to 0 and moves y down one text height. emptyline moves down one line. A CR LF inside the
        // text gives two lines. Starting at y 567 (10 mm), 'one\r\ntwo' leaves y at 567 plus four
        // heights.
        setprintxy(10, 10);
        p.printstay("Name");
        const double afterstay = p.currentx();
        QCOMPARE(afterstay, 567 + p.textwidth("Name"));
        QCOMPARE(p.currenty(), 567.0);
        p.print("Smith");
        QCOMPARE(p.currentx(), 0.0);
        QCOMPARE(p.currenty(), 567 + height);
        p.emptyline();
        QCOMPARE(p.currenty(), 567 + 2 * height);
        p.print("one\r\ntwo");
        QCOMPARE(p.currenty(), 567 + 4 * height);
        p.enddoc();

        const auto texts = ofkind(PrintOperation::Text);
        QCOMPARE(texts.size(), size_t(4));
        QCOMPARE(texts[1].text, QString("Smith"));
        // 'Smith' starts where printstay left x, on the same line.
        QCOMPARE(texts[1].at, QPointF(afterstay, 567));
        QCOMPARE(texts[2].text, QString("one"));
        QCOMPARE(texts[3].text, QString("two"));
        QCOMPARE(texts[3].at, QPointF(0, 567 + 3 * height));
    }

    void fontTravelsWithText()
    {
        // Each recorded text carries the font in force when it was printed, so turning bold and
        // underline off changes only the text printed after.
        Printer &p = printer();
        p.setfontsize(11);
        p.setfontname("Arial");
        p.setfontbold(true);
        p.setfontunderline(true);
        p.print("Seller");
        p.setfontbold(false);
        p.setfontunderline(false);
        p.print("John Smith");
        p.enddoc();
        const auto texts = ofkind(PrintOperation::Text);
        QCOMPARE(texts.size(), size_t(2));
        QCOMPARE(texts[0].fontname, QString("Arial"));
        QCOMPARE(texts[0].fontsize, 11.0);
        QVERIFY(texts[0].bold && texts[0].underline);
        QVERIFY(!texts[1].bold && !texts[1].underline);
        // A bigger font takes more room.
        const double eleven = p.textheight();
        p.setfontsize(12);
        QVERIFY(p.textheight() > eleven);
    }

    // One job from the first call to enddoc; settings outlive it; the next call starts a new job.
    void jobs()
    {
        Printer &p = printer();
        // enddoc with no job open returns true and starts nothing, so the job count stays at 0.
        QVERIFY(p.enddoc()); // no job: nothing happens
        QCOMPARE(recording->jobs, 0);
        p.setorientation(PrintOrientation::Landscape);
        p.setfontsize(10);
        p.print("page one");
        QVERIFY(p.jobopen());
        // The width in twips follows the orientation: 15120 in landscape and 11520 in portrait.
        // The orientation and font size set for one job are still in force for the next.
        QCOMPARE(p.scalewidth(), 15120.0);
        p.newpage();
        // newpage counts the page and puts y back at 0. Each text records its page, which starts
        // again at 1 in the next job, as texts[2] shows.
        QCOMPARE(p.page(), 2);
        QCOMPARE(p.currenty(), 0.0);
        p.print("page two");
        QVERIFY(p.enddoc());
        QVERIFY(!p.jobopen());
        p.setorientation(PrintOrientation::Portrait);
        QCOMPARE(p.scalewidth(), 11520.0);
        QCOMPARE(p.fontsize(), 10.0);
        p.print("second job");
        p.enddoc();
        QCOMPARE(recording->jobs, 2);
        const auto begins = ofkind(PrintOperation::Begin);
        QCOMPARE(begins[0].orientation, PrintOrientation::Landscape);
        QCOMPARE(begins[1].orientation, PrintOrientation::Portrait);
        const auto texts = ofkind(PrintOperation::Text);
        QCOMPARE(texts[1].page, 2);
        QCOMPARE(texts[2].page, 1);
    }

    // Text that would pass the bottom of the printable area flows onto a new page.
    // A text too long for the rest of the line goes on over further lines from the left edge, broken
    // after whole words; nothing runs past the right edge and nothing is lost. A word longer than a
    // line is broken inside it.
    void longTextGoesOnOverLines()
    {
        Printer &p = printer();
        const double height = p.textheight();
        // Twelve copies of the sentence are far wider than one line, so they must wrap. The string
        // is trimmed, so the last piece is not expected to end in a space.
        const QString words = QString("walk-through of the house on Elm Street ").repeated(12).trimmed();
        p.printstay("9:00: ");
        const double start = p.currentx();
        p.printwrapped(words + "\r\nBring the keys");
        const double after = p.currenty();
        p.enddoc();
        auto texts = ofkind(PrintOperation::Text);
        QVERIFY(texts.size() > 3);
        QCOMPARE(texts[1].at, QPointF(start, 0));
        QStringList lines;
        for (size_t i = 1; i < texts.size(); ++i) {
            QVERIFY(texts[i].at.x() + p.textwidth(texts[i].text) <= p.scalewidth());
            QCOMPARE(texts[i].at.y(), double(i - 1) * height);
            if (i > 1)
                QCOMPARE(texts[i].at.x(), 0.0);
            QVERIFY(!texts[i].text.startsWith(' ') && !texts[i].text.endsWith(' '));
            lines << texts[i].text;
        }
        QCOMPARE(lines.takeLast(), QString("Bring the keys"));
        // Joining the pieces with single spaces gives back the words exactly. This shows breaks
        // fall only at spaces and no word is lost.
        QCOMPARE(lines.join(' '), words);
        QCOMPARE(after, double(texts.size() - 1) * height);

        // A second recording printer is installed, and recording is updated to it, so the next
        // check sees only the 500-letter word. Having no space, the word must be cut inside, and
        // its pieces join back to it unchanged.
        recording = test::installrecordingprinter("Arial", 10);
        Printer &again = printer();
        const QString word = QString("x").repeated(500);
        again.printwrapped(word);
        again.enddoc();
        texts = ofkind(PrintOperation::Text);
        QVERIFY(texts.size() > 1);
        QString joined;
        for (const PrintOperation &text : texts) {
            QVERIFY(text.at.x() + again.textwidth(text.text) <= again.scalewidth());
            joined += text.text;
        }
        QCOMPARE(joined, word);
    }

    void flowsOntoNextPage()
    {
        Printer &p = printer();
        const double height = p.textheight();
        // perpage is how many whole lines fit the printable height. Printing two more lines puts
        // line number perpage at the top of page 2, while the last line on page 1 still ends
        // within the page.
        const int perpage = int(p.scaleheight() / height);
        for (int i = 0; i < perpage + 2; ++i)
            p.print(QString::number(i));
        p.enddoc();
        const auto texts = ofkind(PrintOperation::Text);
        QCOMPARE(texts[perpage - 1].page, 1);
        QCOMPARE(texts[perpage].page, 2);
        QCOMPARE(texts[perpage].at.y(), 0.0);
        QVERIFY(texts[perpage - 1].at.y() + height <= p.scaleheight());
    }

    // With page breaks manual, a line placed low on the page stays there and the setting comes back.
    void manualPageBreaksKeepLinesWherePlaced()
    {
        Printer &p = printer();
        {
            // While manual lives, automatic breaks are off, and they are on again after it ends.
            // With y half a line above the bottom, 'low' runs past the bottom edge yet stays on
            // page 1. 'below' is drawn one line lower, beyond the printable height, and no new
            // page is recorded.
            ManualPageBreaks manual(p);
            QVERIFY(!p.autopagebreak());
            p.setcurrenty(p.scaleheight() - p.textheight() / 2);
            p.print("low");
            p.print("below");
        }
        QVERIFY(p.autopagebreak());
        p.enddoc();
        const auto texts = ofkind(PrintOperation::Text);
        QCOMPARE(texts.size(), size_t(2));
        QCOMPARE(texts[0].page, 1);
        QCOMPARE(texts[1].page, 1);
        QVERIFY(qFuzzyCompare(texts[1].at.y(), p.scaleheight() + p.textheight() / 2));
        QVERIFY(ofkind(PrintOperation::NewPage).empty());
    }

    void lineMovesCurrentPosition()
    {
        // line takes twips, not millimetres, and leaves the current position at its end point.
        printer().line(100, 200, 3000, 400);
        QCOMPARE(printer().currentx(), 3000.0);
        QCOMPARE(printer().currenty(), 400.0);
        printer().enddoc();
    }

    void failedJobIsReportedOnce()
    {
        // failnextjob makes the backend fail the next job with that text. The failure shows in
        // exactly one box, whose text carries the reason, and none of the job's text is recorded.
        recording->failnextjob = "Printer out of paper.";
        Printer &p = printer();
        p.print("a");
        p.print("b");
        QVERIFY(!p.enddoc());
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith("Error: "));
        QVERIFY(boxes[0].contains("Printer out of paper."));
        QVERIFY(ofkind(PrintOperation::Text).empty());
        // The next job works again.
        p.print("c");
        QVERIFY(p.enddoc());
        QCOMPARE(ofkind(PrintOperation::Text).size(), size_t(1));
        {
            // While quiet lives, a failed job adds no box. The reason is still given by lasterror.
            QuietPrintFailures quiet;
            recording->failnextjob = "gone";
            p.print("d");
            QVERIFY(!p.enddoc());
            QCOMPARE(p.lasterror(), QString("gone"));
        }
        // Still one box: the quiet failure added none.
        QCOMPARE(boxes.size(), 1);
    }

    void noPrinterFailsClearly()
    {
        // With no printer, enddoc fails, and its one box points to changing the default printer.
        setprinterbackend(noprinterbackend());
        QVERIFY(!printer().backend().available());
        printer().print("x");
        QVERIFY(!printer().enddoc());
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].contains("Change Default Printer"));
    }

    void paintInTwips()
    {
        // The painter given to paint works in twips. The recorded bounds must hold a rectangle one
        // twip inside each edge of the one drawn.
        printer().paint([](QPainter &painter) { painter.drawRect(QRectF(1440, 720, 2880, 1440)); });
        printer().enddoc();
        const auto paints = ofkind(PrintOperation::Paint);
        QCOMPARE(paints.size(), size_t(1));
        QVERIFY(paints[0].bounds.contains(QRectF(1441, 721, 2878, 1438)));
    }

    // A PDF file that cannot be written is named with the system's reason before anything is drawn, and
    // nothing is left in a pipe's place or waited on.
    void pdfthatcannotbewritten_data()
    {
        QTest::addColumn<QString>("where"); // below the test's folder
        QTest::addColumn<QString>("why");
        QTest::newRow("folder gone") << "gone/out.pdf"
                                     << "No such file or directory.";
        QTest::newRow("a folder in its place") << "folder"
                                               << "It is a folder, not a file.";
        QTest::newRow("a pipe in its place") << "pipe"
                                             << "It is not a file but a pipe.";
        QTest::newRow("an earlier printout made read-only") << "read-only.pdf"
                                                            << "Permission denied.";
    }
    // Each case makes the path unusable in a different way. The failure must appear as the only
    // box, naming the path and the system's reason. A read-only earlier printout must keep its
    // bytes.
    void pdfthatcannotbewritten()
    {
        QFETCH(QString, where);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(where);
        if (where == "folder")
            QVERIFY(QDir().mkdir(path));
        if (where == "pipe")
            QVERIFY(test::makenonfile(path, "pipe"));
        QFile earlier(path);
        if (where == "read-only.pdf") {
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            QCOMPARE(earlier.write("%PDF-1.4"), 8);
            earlier.close();
            // With the owner allowed only to read, opening the file for writing is refused.
            QVERIFY(earlier.setPermissions(QFileDevice::ReadOwner));
        }
        setprinterbackend(pdfbackend(path));
        Printer &p = printer();
        p.print("x");
        QVERIFY(!p.enddoc());
        QCOMPARE(
            boxes,
            QStringList{
                QStringLiteral("Error: Nothing was printed. The file \"%1\" cannot be written: %2").arg(path, why)});
        if (where == "read-only.pdf") {
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("%PDF-1.4"));
        }
    }

    void pdfcutshort_data()
    {
        QTest::addColumn<QByteArray>("old"); // empty: no file yet
        QTest::newRow("new file") << QByteArray();
        QTest::newRow("over an earlier printout") << QByteArray("%PDF-1.4 an earlier printout");
    }
    // A disk that fills while the PDF is written cuts a write short, which Qt's writer does not tell:
    // the job fails with the system's reason, and the file is as it was, with nothing left beside it.
    void pdfcutshort()
    {
        QFETCH(QByteArray, old);
        QTemporaryDir dir;
        const QString path = dir.filePath("list.pdf");
        if (!old.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        setprinterbackend(pdfbackend(path));
        Printer &p = printer();
        {
            // The 8192-byte limit lasts only for this block. Sixty lines of text make the PDF pass
            // it before enddoc, and the retry below runs with no limit.
            test::FileSizeLimit full(8192);
            for (int i = 0; i < 60; ++i)
                p.print(QStringLiteral("Listing %1 on Elm Street, three bedrooms").arg(i));
            QVERIFY(!p.enddoc());
        }
        QCOMPARE(boxes, QStringList{QStringLiteral("Error: Nothing was printed. The file \"%1\" could not be "
                                                   "written. File too large.")
                                        .arg(path)});
        // After the failed job the backend names no last file.
        QCOMPARE(pdfbackendlastfile(p.backend()), QString());
        // The folder holds only what was there before: nothing for a new file, and only list.pdf
        // over an earlier printout, so no partial file is left.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 old.isEmpty() ? QStringList() : QStringList{"list.pdf"});
        QFile file(path);
        if (!old.isEmpty()) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), old);
        }

        // Once there is room again the next job is written whole.
        p.print("again");
        QVERIFY(p.enddoc());
        // The retry's file, named by pdfbackendlastfile, must hold the new text, which shows the
        // backend recovers after the failure.
        QVERIFY(run("pdftotext", {pdfbackendlastfile(p.backend()), "-"}).contains("again"));
    }

    // A real PDF: the text lands where the twips say, from the printable area's corner, in the
    // Liberation font standing in for Arial; each job gets its own file.
    void pdfSmoke()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.pdf");
        setprinterbackend(pdfbackend(path));
        Printer &p = printer();
        p.setfontname("Arial");
        p.setfontsize(11);
        setprintxy(15, 15);
        p.setfontbold(true);
        p.print("Seller");
        p.setfontbold(false);
        printline(20, 30, 240, 30);
        p.newpage();
        p.print("Second page");
        QVERIFY(p.enddoc());
        QCOMPARE(pdfbackendlastfile(p.backend()), path);

        const QString text = run("pdftotext", {"-layout", path, "-"});
        QVERIFY2(text.contains("Seller"), qPrintable(text));
        QVERIFY(text.contains("Second page"));
        // pdfinfo must report exactly two pages: the first, plus one for the newpage call.
        QVERIFY(run("pdfinfo", {path}).contains(QRegularExpression("Pages:\\s+2\\b")));
        QVERIFY(run("pdffonts", {path}).contains("LiberationSans"));

        // Quarter-inch printable offset (18 pt) plus 15 mm (850.5 twips = 42.525 pt).
        const QString bbox = run("pdftotext", {"-bbox", path, "-"});
        const QRegularExpression word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Seller</word>");
        const auto match = word.match(bbox);
        QVERIFY2(match.hasMatch(), qPrintable(bbox));
        // The word's corner must be at 18 + 42.525 = 60.525 points. x must be within 1 point of it
        // and y within 3 points.
        QVERIFY(qAbs(match.captured(1).toDouble() - 60.525) < 1.0);
        QVERIFY(qAbs(match.captured(2).toDouble() - 60.525) < 3.0);

        p.print("again");
        QVERIFY(p.enddoc());
        // A second job does not overwrite the first file. It is written beside it as 'out
        // (2).pdf', and out.pdf still holds the first job's text.
        QCOMPARE(pdfbackendlastfile(p.backend()), dir.filePath("out (2).pdf"));
        QVERIFY(run("pdftotext", {path, "-"}).contains("Seller"));
    }
};

QTEST_MAIN(tst_printer)
#include "tst_printer.moc"
