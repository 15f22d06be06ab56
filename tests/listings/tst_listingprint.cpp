// The listing printouts: the record sheet of the boxes on screen and the list of the grid, read back
// from the recording printer and from a PDF.

#include "core/printing/printer.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "listings/listingprint.h"
#include "listings/listings.h"
#include "support/filesizelimit.h"
#include "support/pdftext.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"

#include "recordingprinter.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QTest>

using namespace keldo;
using keldo::test::lineheight;
using keldo::test::mm;
using keldo::test::ProgramFolder;

namespace {

// Adds `count` listing records with ids 1 to `count`, all alike but for the last name, and with no
// expiry date. A count of 0 adds nothing, which gives the empty-grid case.
void addlistings(const ProgramFolder &folder, int count)
{
    // The id is padded to at least three digits, so id 7 gives "Smith007" and id 60 gives
    // "Smith060". This keeps the printed names in the same order as the ids.
    for (int id = 1; id <= count; ++id)
        test::addrecord(folder, customerkind::listing,
                        {{"id", id},
                         {"first", "Ann"},
                         {"last", QStringLiteral("Smith%1").arg(id, 3, 10, QLatin1Char('0'))},
                         {"listingaddress", "9 Elm"},
                         {"listingcity", "Okemos"},
                         {"listingprice", 250000},
                         {"datelisted", "2025-06-01"},
                         {"dateexpires", QVariant()}});
}

} // namespace

// The test slots use `recording`, which `init` sets up again before each test, so every slot reads
// only its own print operations.
class tst_listingprint : public QObject {
    Q_OBJECT

    RecordingBackend *recording = nullptr;

    // Returns the recorded operations of one kind in the order they were drawn. It needs `init` to
    // have run first, because it dereferences `recording`.
    std::vector<PrintOperation> ofkind(PrintOperation::Kind kind) const
    {
        return test::operationsofkind(*recording, kind);
    }

private slots:
    // The recording printer starts in Courier New 8, so when the tests find Arial 11 or Arial 10
    // it shows that the print code set its own font.
    void init() { recording = test::installrecordingprinter("Courier New", 8); }

    // Each block's lines one text line apart from its heading, in Arial 11, unsaved edits included;
    // labels keep their own blanks ("# Rooms:" has none), empty boxes still print their label.
    void recordsheet()
    {
        ProgramFolder folder;
        listings &window = form<listings>();
        // The boxes include an empty middle name, a last name padded with blanks, and a legal
        // description with a line break. They also fill notes and contact history, which must not
        // appear in the printout.
        const QList<std::pair<const char *, const char *>> boxes{{"first", "Ann"},
                                                                 {"middle", ""},
                                                                 {"last", " Smith "},
                                                                 {"businessname", "Acme"},
                                                                 {"address", "1 Main St"},
                                                                 {"city", "Lansing"},
                                                                 {"state", "MI"},
                                                                 {"zip", "48901"},
                                                                 {"homephone", "555-1"},
                                                                 {"cellphone", "555-3"},
                                                                 {"employer", "State"},
                                                                 {"birthday", "3/4/1970"},
                                                                 {"email", "ann@example.com"},
                                                                 {"listingaddress", "9 Elm"},
                                                                 {"listingcity", "Okemos"},
                                                                 {"listingstate", "MI"},
                                                                 {"listingzip", "48864"},
                                                                 {"construction", "Brick"},
                                                                 {"legaldescription", "Lot 5\nBlock 2"},
                                                                 {"subdivision", "Elm Acres"},
                                                                 {"yearbuilt", "1990"},
                                                                 {"squarefeet", "2400"},
                                                                 {"rooms", "7"},
                                                                 {"bedrooms", "3"},
                                                                 {"bathrooms", "2.5"},
                                                                 {"basement", "Full"},
                                                                 {"garage", "2 car"},
                                                                 {"citytaxes", "1200"},
                                                                 {"countytaxes", "800"},
                                                                 {"lotx", "80"},
                                                                 {"loty", "120"},
                                                                 {"acres", "0.5"},
                                                                 {"datelisted", "6/1/2025"},
                                                                 {"dateexpires", "11/28/2025"},
                                                                 {"listingsource", "Sign"},
                                                                 {"listingprice", "250000"},
                                                                 {"commission", "6"},
                                                                 {"datelastcontact", "6/1/2025"},
                                                                 {"mls", "M-77"},
                                                                 {"notes", "not printed"},
                                                                 {"contacthistory", "not printed either"}};
        // Only the on-screen boxes are filled; no record is saved before the sheet is printed.
        for (const auto &[name, text] : boxes)
            window.settext(name, text);
        window.m_printlisting_Click();

        // Gives the heading position of one block in millimetres. Line i of the block is expected
        // at y + i line heights.
        struct Block {
            double x, y;
            QStringList lines;
        };
        // An empty string still takes up its slot, which shifts every later line. In Seller, the
        // "" at index 6 puts "Home Phone: 555-1" at 15 mm + 7h. The legal description's line break
        // becomes two lines, "Legal: Lot 5" and "Block 2".
        const QList<Block> blocks{
            {15,
             15,
             {"Seller", "Ann  Smith", "  ", "Acme", "1 Main St", "Lansing, MI 48901", "", "Home Phone: 555-1",
              "Work Phone: ", "Cell Phone: 555-3", "Fax: ", "Employer: State", "Birthday: 3/4/1970",
              "Co-Seller Birthday: ", "Email: ann@example.com"}},
            {15,
             85,
             {"Property Particulars", "Address: 9 Elm", "Okemos, MI 48864", "Construction: Brick", "Legal: Lot 5",
              "Block 2", "Subdivision: Elm Acres", "Year Built: 1990", "Square Feet: 2400", "# Rooms:7",
              "# Bedrooms: 3", "Bathrooms: 2.5", "Basement: Full", "Garage: 2 car", "City Tax: $1200",
              "County Tax: $800", "Lot X-Y: 80 X 120", "Acres: 0.5"}},
            {110,
             15,
             {"Listing Particulars", "Date Listed: 6/1/2025", "Date Expires: 11/28/2025", "Listing Source: Sign",
              "Listing Price: $250000", "Commission: 6%", "Date Last Contact: 6/1/2025",
              "Date Next Contact: ", "MLS #: M-77"}}};

        const double h = lineheight(11);
        std::vector<PrintOperation> texts = ofkind(PrintOperation::Text);
        int expected = 0;
        for (const Block &block : blocks) {
            for (int i = 0; i < block.lines.size(); ++i) {
                const QString &line = block.lines.at(i);
                // Empty lines are neither searched for nor counted, so the final count shows that
                // they drew nothing.
                if (line.isEmpty())
                    continue;
                ++expected;
                // Each expected line is unique across the three blocks, so the first operation
                // whose text matches is the right one. Text is compared exactly, so every blank in
                // the expected lines matters, as in "  " and "# Rooms:7".
                auto it =
                    std::find_if(texts.begin(), texts.end(), [&](const PrintOperation &op) { return op.text == line; });
                QVERIFY2(it != texts.end(), qPrintable(line));
                QVERIFY2(qAbs(it->at.x() - mm(block.x)) < 0.01, qPrintable(line));
                // For example, "Legal: Lot 5" is index 4 in the block at 85 mm, so it must lie at
                // mm(85) + 4h, within 0.01 of a printer unit.
                QVERIFY2(qAbs(it->at.y() - (mm(block.y) + i * h)) < 0.01, qPrintable(line));
                // Only the heading, index 0, is bold and underlined; every line after it is plain.
                QCOMPARE(it->bold, i == 0);
                QCOMPARE(it->underline, i == 0);
                QCOMPARE(it->fontname, QString("Arial"));
                QCOMPARE(it->fontsize, 11.0);
                QCOMPARE(it->page, 1);
            }
        }
        // The expected total is 14 + 18 + 9 = 41 texts. Any extra text, such as the notes, would
        // break this equality.
        QCOMPARE(int(texts.size()), expected);
        QCOMPARE(recording->jobs, 1);
        QCOMPARE(ofkind(PrintOperation::Begin).front().orientation, PrintOrientation::Portrait);
        QCOMPARE(ofkind(PrintOperation::End).size(), size_t(1));
        // After the sheet, the printer is left with bold and underline off, still at size 11.
        QVERIFY(!printer().fontbold() && !printer().fontunderline());
        QCOMPARE(printer().fontsize(), 11.0);

        // On paper: one portrait page, the seller and the listing terms side by side.
        const test::PdfPrintout pdf("sheet.pdf");
        // While `pdf` is in scope, the same click is read back from sheet.pdf.
        window.m_printlisting_Click();
        QCOMPARE(pdf.pages(), 1);
        const QString text = pdf.layout();
        // Because the pattern needs only whitespace between the two headings, they must sit on one
        // layout line. That holds because both headings are at y = 15 mm, at x = 15 mm and x = 110
        // mm.
        QVERIFY2(text.contains(QRegularExpression("Seller\\s+Listing Particulars")), qPrintable(text));
        QVERIFY(text.contains(QRegularExpression("Lot X-Y: 80 X 120")));
        // This single check covers both "not printed" and "not printed either".
        QVERIFY(!text.contains("not printed"));
        pdf.render("listing-sheet", 60);
    }

    void listcancelled()
    {
        ProgramFolder folder;
        addlistings(folder, 3);
        // Answers No to the confirmation question.
        folder.dialogs().answers.enqueue(false);
        form<listings>().m_printlistings_Click();
        // The dialog record holds "title: message". Here it must contain just this one question,
        // so no error box follows a refusal.
        QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Print List?"});
        // After a refusal, no print job is started and the printer stays in portrait.
        QCOMPARE(recording->jobs, 0);
        QCOMPARE(printer().orientation(), PrintOrientation::Portrait);
    }

    // Rows below the header's rule, one line apart; the first row at or past 185 mm goes to a new page
    // that starts with the bold header and the rule again; landscape, then portrait after.
    void listpages_data()
    {
        QTest::addColumn<int>("listings");
        // With no listings, the expected layout still keeps one row slot, so there is one page,
        // one header and one rule, but no cell text.
        QTest::newRow("empty view: header, rule, one blank row") << 0;
        QTest::newRow("one page") << 5;
        QTest::newRow("two pages") << 60;
        QTest::newRow("three pages") << 100;
    }
    void listpages()
    {
        QFETCH(int, listings);
        ProgramFolder folder;
        addlistings(folder, listings);
        keldo::listings &window = form<keldo::listings>();
        // Fills the grid with every listing, which is the set the list prints.
        window.m_alllistings_Click();
        window.m_printlistings_Click();
        QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Print List?"});

        const double h = lineheight(10);
        const QList<double> xs{mm(20), mm(70), mm(120), mm(165), mm(195), mm(220)};
        const QStringList header{"Name", "Address", "City", "Price", "Date Listed", "Date Expires"};
        // Where each row should land.
        int page = 1;
        // The first row's y equals the y of the header rule; the header text sits above it at 15
        // mm.
        double y = mm(20);
        QList<std::pair<int, double>> rowat;
        // `std::max` gives the empty view its one blank row, so `pages` comes out as 1 and not 0.
        for (int row = 0; row < std::max(listings, 1); ++row) {
            // The limit is tested before a row is placed, so a row that would start at or past the
            // limit opens the next page at 20 mm.
            if (y >= 185 * 56.7) {
                ++page;
                y = mm(20);
            }
            // The index in `rowat` is the row number, which gives the page and y for the cells of
            // that row.
            rowat.append({page, y});
            y += h;
        }
        const int pages = page;

        QCOMPARE(ofkind(PrintOperation::Begin).front().orientation, PrintOrientation::Landscape);
        // Each page after the first needs exactly one new-page operation.
        QCOMPARE(int(ofkind(PrintOperation::NewPage).size()), pages - 1);
        const auto lines = ofkind(PrintOperation::Line);
        // Exactly one rule is drawn per page, from 20 mm to 240 mm at y = 20 mm.
        QCOMPARE(int(lines.size()), pages);
        for (const PrintOperation &line : lines) {
            QCOMPARE(line.at, QPointF(mm(20), mm(20)));
            QCOMPARE(line.to, QPointF(mm(240), mm(20)));
        }
        int headers = 0, cells = 0;
        for (const PrintOperation &op : ofkind(PrintOperation::Text)) {
            QCOMPARE(op.fontname, QString("Arial"));
            QCOMPARE(op.fontsize, 10.0);
            QCOMPARE(op.orientation, PrintOrientation::Landscape);
            // Headers are counted in drawing order, so `headers % 6` gives the column and `headers
            // / 6 + 1` gives the page. For example, the 8th header (headers = 7) must be "Address"
            // on page 2.
            if (op.bold) {
                QCOMPARE(op.text, header.at(headers % 6));
                QCOMPARE(op.at, QPointF(xs.at(headers % 6), mm(15)));
                QCOMPARE(op.page, headers / 6 + 1);
                ++headers;
                continue;
            }
            // For example, cells = 12 gives row 2 and column 2, so the text must be "Okemos" for
            // Smith003, at the second x and at that row's page and y.
            const int row = cells / 5; // the empty Date Expires cell draws nothing
            const int column = cells % 5;
            const QStringList expected{QStringLiteral("Ann Smith%1").arg(row + 1, 3, 10, QLatin1Char('0')), "9 Elm",
                                       "Okemos", "$250000", "6/1/2025"};
            QCOMPARE(op.text, expected.at(column));
            QCOMPARE(op.page, rowat.at(row).first);
            QVERIFY(qAbs(op.at.y() - rowat.at(row).second) < 0.01);
            QCOMPARE(op.at.x(), xs.at(column));
            ++cells;
        }
        // Six headers per page and five cells per listing; any extra or missing text breaks these
        // counts.
        QCOMPARE(headers, 6 * pages);
        QCOMPARE(cells, 5 * listings);
        // Printing the list leaves the printer in portrait, with bold off.
        QCOMPARE(printer().orientation(), PrintOrientation::Portrait);
        QVERIFY(!printer().fontbold());
    }

    // The same list through the PDF backend: page count, landscape pages, the header on each page.
    void listpdf()
    {
        ProgramFolder folder;
        addlistings(folder, 60);
        const test::PdfPrintout pdf("list.pdf");
        listings &window = form<listings>();
        window.m_alllistings_Click();
        window.m_printlistings_Click();
        // Sixty listings must give two landscape pages, just like the "two pages" row of
        // `listpages`.
        QVERIFY(QFile::exists(pdf.path()));
        QCOMPARE(pdf.pages(), 2);
        QVERIFY(pdf.landscape());
        // The header row must come back on each page, in column order on one layout line.
        for (int page : {1, 2}) {
            const QString text = pdf.layout(page);
            QVERIFY2(
                text.contains(QRegularExpression("Name\\s+Address\\s+City\\s+Price\\s+Date Listed\\s+Date Expires")),
                qPrintable(text));
        }
        // Reading the raw text of the whole file shows that both the first and the last listing
        // were written.
        const QString all = test::pdfrawtext(pdf.path());
        QVERIFY(all.contains("Ann Smith001"));
        QVERIFY(all.contains("Ann Smith060"));
        pdf.render("listing-list", 50);
    }

    // Print List on a disk that fills while the PDF is written: the box names the file and the reason,
    // and the earlier printout in its place is kept whole, with nothing beside it.
    void listpdfcutshort()
    {
        ProgramFolder folder;
        addlistings(folder, 60);
        const test::PdfPrintout pdf("list.pdf");
        // These bytes only have to survive unchanged; they are compared, never parsed.
        const QByteArray old = "%PDF-1.4 an earlier list";
        {
            QFile file(pdf.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        listings &window = form<listings>();
        window.m_alllistings_Click();
        // Clears earlier dialog texts, so the comparison below sees only this click's boxes.
        folder.dialogs().reset();
        {
            // While `full` lives, writing the PDF fails with "File too large", as the expected
            // message shows. The limit ends at the closing brace, before the checks run.
            test::FileSizeLimit full(8192);
            window.m_printlistings_Click();
        }
        // The confirmation comes first, then one error box that names the full path and the
        // reason.
        QCOMPARE(folder.dialogs().texts(),
                 (QStringList{"Are You Sure?: Print List?",
                              QStringLiteral("Error: Nothing was printed. The file \"%1\" could not be written. File "
                                             "too large.")
                                  .arg(pdf.path())}));
        QFile file(pdf.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The earlier file keeps exactly its old bytes, so a failed write never replaces it.
        QCOMPARE(file.readAll(), old);
        // With hidden entries included, the folder holds only list.pdf, so no partly written file
        // is left behind.
        QCOMPARE(QFileInfo(pdf.path()).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"list.pdf"});
    }
};

// Runs every private slot, calling `init` before each one.
QTEST_MAIN(tst_listingprint)
#include "tst_listingprint.moc"
