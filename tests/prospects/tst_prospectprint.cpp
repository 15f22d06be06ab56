// The prospect printouts, read back through the recording printer: the record sheet's blocks, type
// lines and features, and the list's header and columns.
#include "core/printing/printer.h"
#include "core/storage/sharedstate.h"
#include "prospects/prospect.h"
#include "prospects/prospectrec.h"
#include "support/pdftext.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"

#include "recordingprinter.h"
#include <QCheckBox>
#include <QRegularExpression>
#include <QTest>

using namespace keldo;
using keldo::test::lineheight;
using keldo::test::mm;
using keldo::test::ProgramFolder;

namespace {

// Ticks the named box of the prospect window or, with on false, clears it; the box must be a
// QCheckBox for the cast to yield a widget.
void tick(prospect &w, const QString &name, bool on = true)
{
    qobject_cast<QCheckBox *>(w.box(name))->setChecked(on);
}

// One block expected on the record sheet: its position and its text lines from top to bottom, as
// handed to test::SheetBlock.
struct Block {
    // The same millimetre numbers the other tests pass through mm(), such as 110 for the
    // right-hand column.
    double x, y;
    QStringList lines; // the first is the heading; an empty text is an empty line
    // Lines inside the block that also count as headings, such as "Features" in the particulars
    // block.
    QStringList headings;
};

} // namespace

// Checks the prospect printouts against the operations a recording backend keeps, with a fresh
// backend for each test.
class tst_prospectprint : public QObject {
    Q_OBJECT
    RecordingBackend *recording = nullptr;

    // The first line of each block is its heading.
    void comparesheet(const QList<Block> &blocks)
    {
        // Turns the expected blocks into sheet blocks and gathers every heading: each block's
        // first line, then its extra headings. The particulars block adds "Prospect Particulars"
        // and "Features". checksheet then matches the recording against both.
        QList<test::SheetBlock> sheet;
        QStringList headings;
        for (const Block &block : blocks) {
            sheet.append({block.x, block.y, block.lines});
            headings << block.lines.first() << block.headings;
        }
        test::checksheet(*recording, sheet, headings);
        // The whole sheet must come out as exactly one print job.
        QCOMPARE(recording->jobs, 1);
    }

private slots:
    // Each test gets a new recording printer with Courier New at 8 points, so its jobs and
    // operations start from nothing.
    void init() { recording = test::installrecordingprinter("Courier New", 8); }
    // Runs pending deferred deletions, so objects released with deleteLater are gone before the
    // next test.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void recordsheet()
    {
        ProgramFolder folder;
        prospect &w = form<prospect>();
        w.showformbuttons(); // the record printout is a record-mode command
        // Every printed box gets a distinct value. The padded last name comes out as "Ann  Lee",
        // keeping the inner double space. Notes and contact history get texts that the PDF check
        // later proves absent.
        const QList<std::pair<const char *, const char *>> boxes{{"first", "Ann"},
                                                                 {"last", " Lee "},
                                                                 {"co_first", "Bob"},
                                                                 {"co_middle", "J"},
                                                                 {"co_last", "Lee"},
                                                                 {"businessname", "Acme"},
                                                                 {"address", "12 Elm St"},
                                                                 {"city", "Springfield"},
                                                                 {"state", "IL"},
                                                                 {"zip", "62701"},
                                                                 {"homephone", "555-0101"},
                                                                 {"fax", "555-0102"},
                                                                 {"birthday", "3/4/1970"},
                                                                 {"email", "ann@example.com"},
                                                                 {"cities", "Chatham"},
                                                                 {"construction", "Brick"},
                                                                 {"subdivision", "Elm Acres"},
                                                                 {"streets", "Oak"},
                                                                 {"squarefeet", "1800"},
                                                                 {"rooms", "7"},
                                                                 {"bedrooms", "3"},
                                                                 {"bathrooms", "2.5"},
                                                                 {"basement", "Full"},
                                                                 {"garage", "2 car"},
                                                                 {"acres", ".5"},
                                                                 {"price", "250000"},
                                                                 {"dateacquired", "6/1/2025"},
                                                                 {"dateinmarket", "9/1/2025"},
                                                                 {"prospectsource", "Sign"},
                                                                 {"interestlevel", "Hot (In Market Now)"},
                                                                 {"datelastcontact", "6/10/2025"},
                                                                 {"notes", "not printed"},
                                                                 {"contacthistory", "not printed either"}};
        for (const auto &[name, text] : boxes)
            w.settext(name, text);
        // Type box 1 gives the "Buying Prospect" line in the particulars block.
        tick(w, prospectrec::typebox(1));
        // Features 2, 9 and 21 appear under "Features" in index order, by their names from the
        // shared state.
        for (int i : {2, 9, 21})
            tick(w, prospectrec::featurebox(i));
        w.action("m_printprospect")->trigger();
        const QStringList &features = state().features;
        // Three blocks: the customer at 15,15, home information below it at 15,85, and the
        // particulars at 110,15. Empty fields still print their label, as in "Work Phone: ", and
        // an empty text is a blank line. The price gets a dollar sign without grouping, so 250000
        // reads $250000.
        comparesheet(
            {{15,
              15,
              {"Customer", "Ann  Lee", "Bob J Lee", "Acme", "12 Elm St", "Springfield, IL 62701", "",
               "Home Phone: 555-0101", "Work Phone: ", "Cell Phone: ", "Fax: 555-0102",
               "Employer: ", "Birthday: 3/4/1970", "Co-Seller Birthday: ", "Email: ann@example.com"},
              {}},
             {15,
              85,
              {"Home Information or Home Desired", "Cities Desired: Chatham", "Construction: Brick",
               "Subs Desired: Elm Acres", "Streets: Oak", "Square Feet: 1800", "# Rooms:7", "# Bedrooms: 3",
               "Bathrooms: 2.5", "Basement: Full", "Garage: 2 car", "Acres: .5", "Price Desired: $250000"},
              {}},
             {110,
              15,
              {"Prospect Particulars", "Date Acquired: 6/1/2025", "Date in Market: 9/1/2025", "Prospect Source: Sign",
               "Interest Level: Hot (In Market Now)", "Buying Prospect", "Date Last Contact: 6/10/2025",
               "Date Next Contact: ", "", "Features", features[2], features[9], features[21]},
              {"Features"}}});

        // On paper: one page, the customer and the particulars side by side.
        const test::PdfPrintout pdf("sheet.pdf");
        // Printed again with the PDF printout in scope; its layout text is what the checks below
        // read.
        w.action("m_printprospect")->trigger();
        const QString text = pdf.layout();
        // Both headings sit on one layout line, split only by whitespace, which shows the two
        // blocks standing side by side.
        QVERIFY2(text.contains(QRegularExpression("Customer\\s+Prospect Particulars")), qPrintable(text));
        QVERIFY(!text.contains("not printed"));
        pdf.render("prospect-sheet", 60);
    }

    // With no type and no feature ticked, the right column loses the "Buying Prospect" line and
    // the blank line before "Features", and no feature name follows the heading.
    void sheetwithouttypesorfeatures()
    {
        ProgramFolder folder;
        prospect &w = form<prospect>();
        w.showformbuttons();
        w.settext("interestlevel", "Warm");
        w.action("m_printprospect")->trigger();
        std::vector<PrintOperation> texts = test::operationsofkind(*recording, PrintOperation::Text);
        QStringList right;
        for (const PrintOperation &op : texts) {
            // Positions are doubles, so the right column is picked by an x within 0.01 of 110 mm
            // rather than by equality.
            if (qAbs(op.at.x() - mm(110)) < 0.01)
                right << op.text;
        }
        QCOMPARE(right, (QStringList{"Prospect Particulars",
                                     "Date Acquired: ", "Date in Market: ", "Prospect Source: ", "Interest Level: Warm",
                                     "Date Last Contact: ", "Date Next Contact: ", "Features"}));
    }

    // The list prints, after a confirmation, a header row and here one data row.
    void list()
    {
        ProgramFolder folder;
        // The ISO date acquired comes out as 6/1/2025, month first and without leading zeros.
        test::addrecord(folder, customerkind::prospect,
                        {{"id", 4},
                         {"first", "Ann"},
                         {"last", "Lee"},
                         {"address", "12 Elm St"},
                         {"city", "Springfield"},
                         {"homephone", "555-0101"},
                         {"dateacquired", "2025-06-01"},
                         {"interestlevel", "Hot (In Market Now)"}});
        prospect &w = form<prospect>();
        // The queued yes answers the Are You Sure? question; the next check shows it is the only
        // dialog.
        folder.dialogs().answers.enqueue(true);
        w.action("m_printlist")->trigger();
        QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Print List?"});
        const std::vector<PrintOperation> texts = test::operationsofkind(*recording, PrintOperation::Text);
        const QStringList header{"Name", "Address", "City", "Phone #", "Date Acquired", "Interest Level"};
        const QStringList row{"Ann Lee", "12 Elm St", "Springfield", "555-0101", "6/1/2025", "Hot (In Market Now)"};
        // Left edge of each column in millimetres, shared by the header and the row.
        const QList<double> x{20, 70, 120, 165, 195, 220};
        // Twelve texts: six headings and six cells, and nothing else, such as a title or a page
        // number.
        QCOMPARE(int(texts.size()), 12);
        // The header texts come first, bold at 10 points on the 15 mm line. The row follows 5 mm
        // lower at 20 mm, not bold.
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(texts[c].text, header[c]);
            QVERIFY(texts[c].bold);
            QCOMPARE(texts[c].fontsize, 10.0);
            QVERIFY(qAbs(texts[c].at.x() - mm(x[c])) < 0.01);
            QVERIFY(qAbs(texts[c].at.y() - mm(15)) < 0.01);
            QCOMPARE(texts[6 + c].text, row[c]);
            QVERIFY(!texts[6 + c].bold);
            QVERIFY(qAbs(texts[6 + c].at.x() - mm(x[c])) < 0.01);
            QVERIFY(qAbs(texts[6 + c].at.y() - mm(20)) < 0.01);
        }
        // The list's own job is landscape, while the shared printer reads portrait again
        // afterwards.
        QCOMPARE(test::operationsofkind(*recording, PrintOperation::Begin).front().orientation,
                 PrintOrientation::Landscape);
        QCOMPARE(printer().orientation(), PrintOrientation::Portrait);
    }
};

QTEST_MAIN(tst_prospectprint)
#include "tst_prospectprint.moc"
