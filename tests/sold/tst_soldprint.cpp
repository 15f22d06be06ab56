// The sold printouts: the sheet of the sale on screen (boxes, check boxes and the net-commission
// label as they stand) and the list of the grid, read back from the recording printer and a PDF.

#include "core/printing/printer.h"
#include "core/storage/recordstore.h"
#include "core/storage/sharedstate.h"
#include "sold/sold.h"
#include "support/pdftext.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"

#include "recordingprinter.h"
#include <QAction>
#include <QRegularExpression>

#include <QTest>

using namespace keldo;
using keldo::test::lineheight;
using keldo::test::mm;
using keldo::test::ProgramFolder;

namespace {

// Writes count sold records with ids 1 to count, all alike but for the last name. The name is
// zero-padded to three digits (id 7 gives "Smith007"), so names sort in id order. The list test
// expects agency1 to print as "Selling Agent".
void addsales(const ProgramFolder &folder, int count)
{
    for (int id = 1; id <= count; ++id)
        test::addrecord(folder, customerkind::sold,
                        {{"id", id},
                         {"first", "Ann"},
                         {"last", QStringLiteral("Smith%1").arg(id, 3, 10, QLatin1Char('0'))},
                         {"soldaddress", "9 Elm"},
                         {"soldcity", "Okemos"},
                         {"sellingprice", 250000},
                         {"datesold", "2025-06-01"},
                         {"agency1", 1}});
}

using Block = test::SheetBlock;

} // namespace

// Each test runs with its own recording printer, put in by init; cleanup unloads the sold form so
// the next test builds a new one.
class tst_soldprint : public QObject {
    Q_OBJECT

    RecordingBackend *recording = nullptr;

    // This filters the operations of the current recording backend only, so after the backend is
    // replaced it sees just the jobs printed since.
    std::vector<PrintOperation> ofkind(PrintOperation::Kind kind) const
    {
        return test::operationsofkind(*recording, kind);
    }

private slots:
    // Installing a new recording printer before each test starts the job count and the operations
    // from nothing.
    void init() { recording = test::installrecordingprinter("Courier New", 8); }
    void cleanup()
    {
        unloadform<sold>();
        // Posted deferred deletions run now, so objects queued for deletion during unloading are
        // gone before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void recordsheet()
    {
        ProgramFolder folder;
        // Commission 1500 and expenses 200.5 come only from the record, not from the boxes, and
        // the sheet's net commission is their difference: 1500.00 - 200.50 = 1299.50. agency0 and
        // agency2 show under "You Are..." as "Listing Agent" and "Listing & Selling Agent".
        test::addrecord(folder, customerkind::sold,
                        {{"id", 3},
                         {"first", "Ann"},
                         {"last", "Lee"},
                         {"datesold", "2025-06-01"},
                         {"datelastcontact", "2025-06-01"},
                         {"commission", 1500},
                         {"expenses", 200.5},
                         {"agency0", 1},
                         {"agency2", 1}});
        sold &w = form<sold>();
        w.grid().clickrow(1);
        // Unsaved edits print; the label prints as it shows.
        const QList<std::pair<const char *, const char *>> boxes{{"last", " Smith "},
                                                                 {"co_first", "Bob"},
                                                                 {"co_last", "Smith"},
                                                                 {"address", "1 Main St"},
                                                                 {"city", "Lansing"},
                                                                 {"state", "MI"},
                                                                 {"zip", "48901"},
                                                                 {"homephone", "555-1"},
                                                                 {"soldbusiness", "Cafe"},
                                                                 {"soldaddress", "9 Elm"},
                                                                 {"soldcity", "Okemos"},
                                                                 {"soldstate", "Michigan"},
                                                                 {"soldzip", "48864"},
                                                                 {"construction", "Brick"},
                                                                 {"bathrooms", "2.5"},
                                                                 {"lotx", "80"},
                                                                 {"loty", "120"},
                                                                 {"customersource", "Sign"},
                                                                 {"sellingprice", "250000"},
                                                                 {"commissionrate", "3"},
                                                                 {"listingname", "Cy Fox"},
                                                                 {"sellingphone", "555-9"},
                                                                 {"sellingcompany", "Dee Homes"},
                                                                 {"datenextcontact", "7/1/2025"},
                                                                 {"notes", "not printed"},
                                                                 {"contacthistory", "not printed either"}};
        // The typed texts are not saved before printing. Notes and contact history get texts here
        // only to show later that the sheet leaves them out.
        for (const auto &[name, text] : boxes)
            w.settext(QString::fromLatin1(name), QString::fromLatin1(text));
        w.action(QStringLiteral("m_printcustomer"))->trigger();

        const QStringList headings{"Seller",
                                   "Property Sold",
                                   "Money Made",
                                   "You Are...",
                                   "Listing Agent (if not you)",
                                   "Selling Agent (if not you)"};
        // There are three blocks. Seller and Property Sold share the first number 15, and You
        // Are... stands beside Seller, as the PDF check below confirms. Prices print without
        // thousands separators ("$250000"), the rate gets a percent sign, the lot joins its two
        // sizes with " X ", and the stored date 2025-06-01 shows as 6/1/2025.
        const QList<Block> blocks{
            {15,
             15,
             {"Seller", "Ann  Smith", "Bob  Smith", "", "1 Main St", "Lansing, MI 48901", "", "Home Phone: 555-1",
              "Work Phone: ", "Cell Phone: ", "Fax: ", "Employer: ", "Birthday: ", "Co-Seller Birthday: ", "Email: "}},
            {15,
             85,
             {"Property Sold",
              "Business Name: Cafe",
              "Address: 9 Elm",
              "Okemos, Michigan 48864",
              "Construction: Brick",
              "Square Feet: ",
              "Bedrooms: ",
              "Bathrooms: 2.5",
              "Basement: ",
              "Garage: ",
              "Lot X-Y: 80 X 120",
              "Acres: ",
              "Date Sold: 6/1/2025",
              "Customer Source: Sign",
              "",
              "Money Made",
              "Selling Price: $250000",
              "Commission Rate: 3%",
              "Commission: $1500.00",
              "Expenses: $200.50",
              "Net Commission: $1299.50"}},
            {110,
             15,
             {"You Are...", "Listing Agent", "Listing & Selling Agent", "", "Listing Agent (if not you)",
              "Name: Cy Fox", "Company: ", "Phone #: ", "", "Selling Agent (if not you)",
              "Name: ", "Company: Dee Homes", "Phone #: 555-9", "", "Date/Last Contact: 6/1/2025",
              "Next Contact Date: 7/1/2025"}}};
        test::checksheet(*recording, blocks, headings);
        // The sheet prints as one portrait job and asks no question, unlike the list print below.
        QCOMPARE(recording->jobs, 1);
        QCOMPARE(ofkind(PrintOperation::Begin).front().orientation, PrintOrientation::Portrait);
        QVERIFY(folder.dialogs().calls.isEmpty());

        // No agency: the heading is followed by the empty line.
        for (int i = 0; i < 3; ++i)
            w.settext(QStringLiteral("agency_%1").arg(i), QString());
        // A new backend, with default arguments, keeps the second print's operations apart from
        // the first's.
        recording = test::installrecordingprinter();
        w.action(QStringLiteral("m_printcustomer"))->trigger();
        const std::vector<PrintOperation> texts = ofkind(PrintOperation::Text);
        // The lambda returns the height of the first text that matches, or -1 when none does, so a
        // missing line fails the check below.
        auto at = [&texts](const QString &text) {
            for (const PrintOperation &op : texts)
                if (op.text == text)
                    return op.at.y();
            return -1.0;
        };
        // With no agency ticked, the heading at 15 mm is followed by the empty line, so the next
        // heading stands two lines of lineheight(11) below it.
        QVERIFY(qAbs(at("Listing Agent (if not you)") - (mm(15) + 2 * lineheight(11))) < 0.01);

        // On paper: one portrait page, the two columns side by side.
        const test::PdfPrintout pdf("sheet.pdf");
        // While pdf lives, the same action prints to sheet.pdf, which is read back as text.
        w.action(QStringLiteral("m_printcustomer"))->trigger();
        QCOMPARE(pdf.pages(), 1);
        const QString text = pdf.layout();
        // Seller and You Are... on one text line with only blanks between them show that the two
        // columns are side by side.
        QVERIFY2(text.contains(QRegularExpression("Seller\\s+You Are...")), qPrintable(text));
        QVERIFY(text.contains("Net Commission: $1299.50"));
        // "not printed" also matches "not printed either", so this one check covers both notes and
        // contact history.
        QVERIFY(!text.contains("not printed"));
        pdf.render("sold-sheet", 60);
    }

    // The grid's columns at 20, 70, 120, 165, 195 and 220 mm under the bold header; a long list goes on
    // to a second page with the header again; Cancel prints nothing.
    void list()
    {
        ProgramFolder folder;
        // Sixty rows are more than one landscape page holds, which gives the single page break
        // checked below.
        addsales(folder, 60);
        sold &w = form<sold>();
        // The queued false answers the confirmation with No, so the first trigger prints nothing.
        folder.dialogs().answers.enqueue(false);
        w.action(QStringLiteral("m_printlist"))->trigger();
        QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Print List?"});
        QCOMPARE(recording->jobs, 0);

        // Nothing is queued now; the test counts on this confirmation going through, and one job
        // results.
        w.action(QStringLiteral("m_printlist"))->trigger();
        QCOMPARE(recording->jobs, 1);
        // Text operations come in print order: the six header cells first, then the six cells of
        // the first row.
        const std::vector<PrintOperation> texts = ofkind(PrintOperation::Text);
        const QStringList header{"Name", "Address", "City", "Selling Price", "Date Sold", "Agency"};
        const QStringList first{"Ann Smith001", "9 Elm", "Okemos", "$250000", "6/1/2025", "Selling Agent"};
        const double xs[6] = {20, 70, 120, 165, 195, 220};
        for (int c = 0; c < 6; ++c) {
            const PrintOperation &h = texts.at(c);
            QCOMPARE(h.text, header[c]);
            QVERIFY(h.bold);
            QVERIFY(qAbs(h.at.x() - mm(xs[c])) < 0.01);
            QCOMPARE(h.orientation, PrintOrientation::Landscape);
            const PrintOperation &cell = texts.at(6 + c);
            QCOMPARE(cell.text, first[c]);
            QVERIFY(!cell.bold);
            QVERIFY(qAbs(cell.at.x() - mm(xs[c])) < 0.01);
            // The first row prints at 20 mm, under the header.
            QVERIFY(qAbs(cell.at.y() - mm(20)) < 0.01);
        }
        // One page break for sixty rows means two pages.
        QCOMPARE(ofkind(PrintOperation::NewPage).size(), size_t(1));
        // Only the header's cells are bold, and the rows show "Selling Agent" rather than
        // "Agency", so this counts how many times the header was printed: once per page.
        int headers = 0;
        for (const PrintOperation &op : texts)
            headers += op.text == QLatin1String("Agency") && op.bold;
        QCOMPARE(headers, 2);
        // The list prints in landscape, and the printer is back in portrait afterwards.
        QCOMPARE(printer().orientation(), PrintOrientation::Portrait);

        const test::PdfPrintout pdf("list.pdf");
        w.action(QStringLiteral("m_printlist"))->trigger();
        // The PDF has the same two pages as the recording.
        QCOMPARE(pdf.pages(), 2);
        pdf.render("sold-list", 50, 1);
    }
};

// QTEST_MAIN supplies main, and the .moc include is needed because Q_OBJECT is declared in this
// .cpp file.
QTEST_MAIN(tst_soldprint)
#include "tst_soldprint.moc"
