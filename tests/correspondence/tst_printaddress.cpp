// The envelope window: its boxes, and the pages Print Sheets prints for each list code, read back
// from the recording printer.

#include "core/printing/printer.h"
#include "core/storage/sharedstate.h"
#include "correspondence/printaddress.h"
#include "support/customerfixture.h"
#include "support/programfolder.h"
#include "support/recordingprinter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace keldo;
using keldo::test::Customer;
using keldo::test::lineheight;
using keldo::test::mm;
using keldo::test::ProgramFolder;

namespace {

// Eight return-address lines, one for each box; the blanks around the first line let the
// plain-line checks show that those lines are trimmed, and the bold lines are printed as they
// stand.
const QStringList returnlines{" Pat Agent ", "Keldo Realty", "12 Main St", "Lansing, MI 48906",
                              "Line 4",      "Line 5",       "Line 6",     "Line 7"};

} // namespace

// Each test drives the envelope window through its public boxes and buttons, then reads back what
// was printed from the backend that init() installs, one kind of operation at a time.
class tst_printaddress : public QObject {
    Q_OBJECT

    RecordingBackend *recording = nullptr;

    // Picks the recorded operations of one kind, keeping the order they were printed in, so a
    // page's texts can be compared position by position.
    std::vector<PrintOperation> ofkind(PrintOperation::Kind kind) const
    {
        return test::operationsofkind(*recording, kind);
    }

    static void fillreturnaddress(printaddress &window)
    {
        // Needs eight boxes and eight entries in returnlines; box i gets line i with its blanks
        // kept.
        for (int i = 0; i < 8; ++i)
            window.returnaddress.at(i)->setText(returnlines.at(i));
    }

    // The answer is queued before the click because Print Sheets asks "Are You Sure?" as soon as
    // it is pressed; true stands for OK and false for any other answer.
    static void printsheets(ProgramFolder &folder, printaddress &window, bool answer = true)
    {
        folder.dialogs().answers.enqueue(answer);
        QTest::mouseClick(window.Command1, Qt::LeftButton);
    }

private slots:
    // The printer starts in Courier New 8, so any Arial text at 11 or 12 points must have been set
    // by Print Sheets itself.
    void init() { recording = test::installrecordingprinter("Courier New", 8); }

    void windowOnOpen()
    {
        ProgramFolder folder;
        // The first return-address box is filled from the salesperson name, and the other seven
        // start empty.
        state().prefs.salespersonname = "Pat Agent";
        printaddress &window = showprintaddress(2);
        QCOMPARE(window.windowTitle(), QString("Print Addresses"));
        QCOMPARE(window.listcode, 2);
        for (int i = 0; i < 8; ++i) {
            // Each box is found by its object name, returnaddress_0 to returnaddress_7, and must
            // be the same object the window's returnaddress list holds.
            QLineEdit *box = window.findChild<QLineEdit *>(QStringLiteral("returnaddress_%1").arg(i));
            QCOMPARE(box, window.returnaddress.at(i));
            QCOMPARE(box->text(), i == 0 ? QString("Pat Agent") : QString());
        }
        // Default positions in millimetres: the return address at 15 across and 155 down, the
        // customer's address at 140 across and 230 down.
        const QList<std::pair<const char *, const char *>> positions{
            {"r_x", "15"}, {"r_y", "155"}, {"a_x", "140"}, {"a_y", "230"}};
        for (const auto &[name, text] : positions)
            QCOMPARE(window.findChild<QLineEdit *>(name)->text(), QString(text));
        QCOMPARE(window.findChild<QPushButton *>("Command1")->text(), QString("Print Sheets"));
        QCOMPARE(window.findChild<QPushButton *>("Command2")->text(), QString("EXIT"));
        QStringList captions;
        for (const QLabel *label : window.findChildren<QLabel *>())
            captions << label->text();
        for (const char *caption : {"Return Address", "Customer Name", "Address", "City, State Zip",
                                    "X and Y Coordinates from the Upper Left Hand Corner of the Page in "
                                    "Millimeters for the Return Address",
                                    "X and Y Coordinates from the Upper Left Hand Corner of the Page in "
                                    "Millimeters for the Address"})
            QVERIFY2(captions.contains(caption), caption);
        // One "X" label for each pair of coordinate boxes.
        QCOMPARE(captions.count("X"), 2);

        // Showing it again only brings it forward, with the new code and the boxes as they were.
        window.returnaddress[3]->setText("kept");
        // The same window object comes back, so its boxes are not rebuilt.
        QCOMPARE(&showprintaddress(1), &window);
        QCOMPARE(window.listcode, 1);
        QCOMPARE(window.returnaddress[3]->text(), QString("kept"));
    }

    // One page: the return address at (r_x, r_y), a line apart (listings: four plain, an empty line,
    // four bold; prospects: five plain), the customer's three lines at (a_x, a_y).
    // However wide the window is made, Print Sheets and EXIT stay button-sized.
    void buttonsKeepTheirSize()
    {
        ProgramFolder folder;
        printaddress &window = showprintaddress(1);
        window.resize(window.width() * 2, window.height());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With the window twice as wide, each button's width must still equal its minimum width.
        for (QPushButton *button : {window.Command1, window.Command2})
            QCOMPARE(button->width(), button->minimumWidth());
    }

    void envelopePage_data()
    {
        QTest::addColumn<int>("listcode");
        QTest::addColumn<double>("fontsize");
        QTest::addColumn<int>("plainlines");
        QTest::addColumn<int>("boldlines");
        // Listings print at 11 points with four plain lines and four bold ones; prospects print at
        // 12 points with five plain lines and no bold.
        QTest::newRow("listings") << 1 << 11.0 << 4 << 4;
        QTest::newRow("prospects") << 2 << 12.0 << 5 << 0;
    }
    void envelopePage()
    {
        QFETCH(int, listcode);
        QFETCH(double, fontsize);
        QFETCH(int, plainlines);
        QFETCH(int, boldlines);

        ProgramFolder folder;
        test::opencustomers(folder, listcode, {{" Ann ", " Lee ", " 9 Elm St ", "", "", "48864", true}});
        printaddress &window = showprintaddress(listcode);
        fillreturnaddress(window);
        // The printer is left bold and underlined, as an earlier printout might leave it; the page
        // must not inherit either style.
        printer().setfontbold(true); // an earlier printout's style
        printer().setfontunderline(true);
        printsheets(folder, window);

        // Exactly one question is asked before printing.
        QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Print Addresses?"});
        // This fixes the millimetre scale at 56.7 units a millimetre, so mm(155) is 8788.5 and
        // mm(230) is 13041.
        QCOMPARE(mm(15), 850.5);
        const double height = lineheight(fontsize);
        struct Expected {
            QString text;
            double x, y;
            bool bold;
        };
        QList<Expected> expected;
        for (int i = 0; i < plainlines; ++i)
            expected.append({returnlines.at(i).trimmed(), mm(15), mm(155) + i * height, false});
        for (int i = 0; i < boldlines; ++i)
            expected.append({returnlines.at(plainlines + i), mm(15), mm(155) + (plainlines + 1 + i) * height, true});
        // The customer " Ann ", " Lee " comes out as "Ann Lee", trimmed. With an empty city and
        // state, the third line keeps the comma and the two spaces, giving ",  48864".
        const QStringList customer{"Ann Lee", "9 Elm St", ",  48864"};
        for (int i = 0; i < 3; ++i)
            expected.append({customer.at(i), mm(140), mm(230) + i * height, false});

        const auto texts = ofkind(PrintOperation::Text);
        // The count of texts must match exactly, so any extra line also fails the test.
        QCOMPARE(int(texts.size()), int(expected.size()));
        for (int i = 0; i < expected.size(); ++i) {
            const PrintOperation &op = texts.at(i);
            const QByteArray where = expected.at(i).text.toUtf8();
            QCOMPARE(op.text, expected.at(i).text);
            QVERIFY2(qFuzzyCompare(op.at.x(), expected.at(i).x), where);
            // The y position is checked to within 1e-6, because it is built by adding line
            // heights.
            QVERIFY2(qAbs(op.at.y() - expected.at(i).y) < 1e-6, where);
            // Underline is never on, and bold appears only on the lines expected to be bold.
            QVERIFY2(op.bold == expected.at(i).bold && !op.underline, where);
            QVERIFY2(op.fontname == "Arial" && op.fontsize == fontsize && op.page == 1, where);
        }
        // A single record gives a single page: no NewPage at all, and exactly one End.
        QVERIFY(ofkind(PrintOperation::NewPage).empty());
        QCOMPARE(int(ofkind(PrintOperation::End).size()), 1);
        // Printing finishes with bold switched off, whatever the printer's style was before.
        QVERIFY(!printer().fontbold());
        QVERIFY(window.isVisible());
    }

    // A page per included record, a new page only before the next one: no blank page at the end.
    void onePagePerRecord()
    {
        ProgramFolder folder;
        QList<Customer> customers = test::numberedcustomers(4);
        // The second of the four records is left out, so three pages are printed and only two
        // NewPage operations come between them.
        customers[1].included = false;
        test::opencustomers(folder, 2, customers);
        // The record pointer is moved first, so the check at the end can show that printing puts
        // it back where it was.
        state().prospect_rs.moveto(3);
        printsheets(folder, showprintaddress(2));

        QCOMPARE(int(ofkind(PrintOperation::NewPage).size()), 2);
        QStringList onpages;
        for (const PrintOperation &op : ofkind(PrintOperation::Text)) {
            if (op.text.startsWith("First"))
                onpages << QStringLiteral("%1:%2").arg(op.page).arg(op.text);
        }
        // Records 1, 3 and 4 land on pages 1, 2 and 3; record 2 is skipped without leaving a blank
        // page.
        QCOMPARE(onpages, (QStringList{"1:First1 Last1", "2:First3 Last3", "3:First4 Last4"}));
        QCOMPARE(state().prospect_rs.position(), 3);
    }

    // Positions come from the boxes at each run; one low on the page stays on it.
    void positionsFromTheBoxes()
    {
        ProgramFolder folder;
        test::opencustomers(folder, 1, test::numberedcustomers(1));
        printaddress &window = showprintaddress(1);
        fillreturnaddress(window);
        window.r_x->setText("20.5");
        // "ten" is not a number and becomes 0, which puts the first line at the very top; " 100"
        // is read as 100 despite the leading blank.
        window.r_y->setText("ten");
        window.a_x->setText(" 100");
        window.a_y->setText("270");
        printsheets(folder, window);

        const auto texts = ofkind(PrintOperation::Text);
        // The first return line goes to x = mm(20.5), so fractional millimetres are kept.
        QCOMPARE(texts.front().at, QPointF(mm(20.5), 0));
        const PrintOperation &last = texts.back();
        // The last text is the customer's third line, printed at a_x.
        QCOMPARE(last.text, QString("Lansing, MI 48901"));
        QVERIFY(qFuzzyCompare(last.at.x(), mm(100)));
        // At 270 mm plus two line heights, the last line reaches past the page's scale height but
        // stays on page 1 with no new page.
        QVERIFY(last.at.y() + lineheight(11) > printer().scaleheight());
        QCOMPARE(last.page, 1);
        QVERIFY(ofkind(PrintOperation::NewPage).empty());
    }

    // No page at all: an answer other than OK, a list code without a list, nothing to print.
    void printsNothing_data()
    {
        QTest::addColumn<int>("listcode");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("customers");
        QTest::addColumn<bool>("included");
        // Rows in order: Cancel answered; list code 3; list code 0; no records; records that exist
        // but are none of them included.
        QTest::newRow("Cancel") << 1 << false << 2 << true;
        QTest::newRow("sold list is no source") << 3 << true << 2 << true;
        QTest::newRow("no code given") << 0 << true << 2 << true;
        QTest::newRow("empty list") << 2 << true << 0 << true;
        QTest::newRow("none included") << 1 << true << 2 << false;
    }
    void printsNothing()
    {
        QFETCH(int, listcode);
        QFETCH(bool, answer);
        QFETCH(int, customers);
        QFETCH(bool, included);

        ProgramFolder folder;
        QList<Customer> list = test::numberedcustomers(customers);
        for (Customer &c : list)
            c.included = included;
        // For list code 0 the records are still opened under list 1, so only the code the window
        // is given differs from a normal run.
        test::opencustomers(folder, listcode == 0 ? 1 : listcode, list);
        printaddress &window = showprintaddress(listcode);
        printsheets(folder, window, answer);

        // The question is asked in every row, even when nothing could be printed, so it comes
        // before any check of the list.
        QCOMPARE(folder.dialogs().texts(), QStringList{"Are You Sure?: Print Addresses?"});
        // No operation at all is recorded, not even End.
        QVERIFY(recording->operations.empty());
        QVERIFY(window.isVisible());
    }

    void exitCloses()
    {
        ProgramFolder folder;
        QPointer<printaddress> window = &showprintaddress(1);
        QTest::mouseClick(window->Command2, Qt::LeftButton);
        // Posting deferred deletes here lets a deleteLater on the window take effect, so the
        // QPointer can be seen to turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(recording->operations.empty());
    }
};

QTEST_MAIN(tst_printaddress)
#include "tst_printaddress.moc"
