// Label sheets: where each label's lines land (read back from the recording printer), which records
// get a label, the label window and the record windows' Print Labels.

#include "core/printing/printer.h"
#include "core/storage/sharedstate.h"
#include "correspondence/labels.h"
#include "listings/listings.h"
#include "support/customerfixture.h"
#include "support/programfolder.h"
#include "support/recordingprinter.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

// Tests label-sheet printing by installing a recording printer before each test and reading back
// its text, new-page, begin and end operations to see where each customer's three lines land. Each
// test builds a ProgramFolder and opens customers of one kind (1 listings, 2 prospects, 3 sold)
// through the fixtures. It then runs printlabelsheet directly or goes through the hand-off and the
// label window. Dialog answers must be queued on the folder before any click that asks, and the
// shared state() carries the preferences, label source and record sets the printing reads.
Q_DECLARE_METATYPE(keldo::test::Customer)

using namespace keldo;
using keldo::test::Customer;
using keldo::test::ProgramFolder;

namespace {

// Twips per inch; every recorded position is in twips.
constexpr double inch = 1440;

double columnx(int column)
{
    // Maps column 1 to 3 to its left edge, for example column 2 gives 2.92 * 1440 = 4204.8 twips;
    // std::array::at throws for any other column.
    return std::array{0.25, 2.92, 5.84}.at(column - 1) * inch;
}

// Lets a window closed with WA_DeleteOnClose go.
void settle()
{
    // Delivers pending deferred deletes so a window closed with deleteLater is destroyed and any
    // QPointer to it becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_labels : public QObject {
    Q_OBJECT

    RecordingBackend *recording = nullptr;

    // Gives the recorded operations of one kind, as the recording helper returns them.
    std::vector<PrintOperation> ofkind(PrintOperation::Kind kind) const
    {
        return test::operationsofkind(*recording, kind);
    }

    // Collects the text of every recorded Text operation; tests compare this list in print order.
    QStringList printedtexts() const
    {
        QStringList texts;
        for (const PrintOperation &op : ofkind(PrintOperation::Text))
            texts << op.text;
        return texts;
    }

    // The label each record's first line landed on, from its position.
    static int labelat(const PrintOperation &op, double adjust)
    {
        // Row comes from the rounded inch count after removing the adjust. For example y = 3 *
        // 1440 with adjust 0 gives row 4, and x at column 2 then gives label (4 - 1) * 3 + 2 = 11;
        // an x matching no column returns 0.
        const int row = qRound(op.at.y() / inch - adjust) + 1;
        for (int column = 1; column <= 3; ++column) {
            if (qFuzzyCompare(op.at.x(), columnx(column)))
                return (row - 1) * 3 + column;
        }
        return 0;
    }

private slots:
    // Runs before every test and data row, so each starts with an empty recording. The printer is
    // set to Courier New 8, so the Arial 12 checked later must come from the label code.
    void init() { recording = test::installrecordingprinter("Courier New", 8); }

    // Each label's three lines at its column's left edge, the first at its row's inch (shifted by
    // labeladjust), the others one and two line heights below; pages only when a label is due.
    void sheetPlacement_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("labeladjust");
        QTest::addColumn<double>("adjust");
        QTest::addColumn<QList<int>>("labels");
        QTest::addColumn<QList<int>>("pages");

        // fullsheet holds labels 1 to 30 and firstpage thirty 1s, for the rows that fill a whole
        // page.
        QList<int> fullsheet, firstpage;
        for (int k = 1; k <= 30; ++k) {
            fullsheet << k;
            firstpage << 1;
        }
        // Three records fill labels 28 to 30, then the sheet wraps to labels 1 and 2 on a second
        // page.
        QTest::newRow("label 28, five listings")
            << 28 << 5 << "" << 0.0 << QList<int>{28, 29, 30, 1, 2} << QList<int>{1, 1, 1, 2, 2};
        QTest::newRow("label 30, one listing") << 30 << 1 << "" << 0.0 << QList<int>{30} << QList<int>{1};
        // The 31st record is the only one on page 2, at label 1.
        QTest::newRow("full sheet plus one")
            << 1 << 31 << "" << 0.0 << (QList<int>(fullsheet) << 1) << (QList<int>(firstpage) << 2);
        QTest::newRow("a full sheet leaves no blank page") << 1 << 30 << "" << 0.0 << fullsheet << firstpage;
        // labeladjust is the stored text preference; adjust is the shift in inches the test
        // expects from it.
        QTest::newRow("adjust half an inch")
            << 2 << 4 << "0.5" << 0.5 << QList<int>{2, 3, 4, 5} << QList<int>{1, 1, 1, 1};
        // A leading blank before a negative number still shifts the labels upward.
        QTest::newRow("adjust upward") << 4 << 1 << " -0.25" << -0.25 << QList<int>{4} << QList<int>{1};
        // Text that is not a number gives no shift.
        QTest::newRow("adjust not a number") << 1 << 1 << "about 1" << 0.0 << QList<int>{1} << QList<int>{1};
        // Row 10 then starts at the very bottom of the printable area: still no page of its own.
        QTest::newRow("adjust pushes row 10 to the bottom")
            << 28 << 4 << "1.5" << 1.5 << QList<int>{28, 29, 30, 1} << QList<int>{1, 1, 1, 2};
    }
    void sheetPlacement()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, labeladjust);
        QFETCH(double, adjust);
        QFETCH(QList<int>, labels);
        QFETCH(QList<int>, pages);

        ProgramFolder folder;
        const QList<Customer> customers = test::numberedcustomers(count);
        test::opencustomers(folder, 1, customers);
        state().prefs.labeladjust = labeladjust;
        // An earlier printout's style must not reach the labels.
        printer().setfontbold(true);
        printer().setfontunderline(true);

        QVERIFY(printlabelsheet(1, start));

        const double height = test::lineheight(12);
        const auto texts = ofkind(PrintOperation::Text);
        QCOMPARE(int(texts.size()), 3 * count);
        // One page break fewer than the last page: "full sheet plus one" ends on page 2 and
        // expects one break, and a full sheet expects none.
        QCOMPARE(int(ofkind(PrintOperation::NewPage).size()), pages.last() - 1);
        // The whole run is a single print job.
        QCOMPARE(int(ofkind(PrintOperation::Begin).size()), 1);
        QCOMPARE(int(ofkind(PrintOperation::End).size()), 1);
        for (int i = 0; i < count; ++i) {
            const int k = labels.at(i);
            // Label k sits at column (k - 1) % 3 + 1 and row (k - 1) / 3. For example label 29
            // gives column 2 and y = 9 inches, and label 28 with adjust 1.5 gives y = 10.5 inches.
            const double x = columnx((k - 1) % 3 + 1);
            const double y = ((k - 1) / 3 + adjust) * inch;
            const Customer &c = customers.at(i);
            const QStringList lines{c.first + " " + c.last, c.address, c.city + ", " + c.state + " " + c.zip};
            for (int line = 0; line < 3; ++line) {
                const PrintOperation &op = texts.at(3 * i + line);
                const QByteArray where = QStringLiteral("record %1 line %2").arg(i + 1).arg(line + 1).toUtf8();
                QVERIFY2(op.text == lines.at(line), where);
                QVERIFY2(op.page == pages.at(i), where);
                QVERIFY2(qFuzzyCompare(op.at.x(), x), where);
                // Positions are compared with an absolute tolerance rather than a relative one.
                QVERIFY2(qAbs(op.at.y() - (y + line * height)) < 1e-6, where);
                QVERIFY2(op.fontname == "Arial" && op.fontsize == 12, where);
                QVERIFY2(!op.bold && !op.underline, where);
            }
        }
    }

    // Prospects and sold customers get a label only when included in printing, and a skipped one
    // uses up no label; every listing of the view prints.
    void whoGetsALabel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<bool>>("included");
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("labels");

        // Record 2 is left out, so records 3 and 4 take labels 6 and 7 right after record 1 on
        // label 5.
        QTest::newRow("prospects, second left out") << 2 << QList<bool>{true, false, true, true} << 5
                                                    << QStringList{"First1", "First3", "First4"} << QList<int>{5, 6, 7};
        QTest::newRow("sold, first left out")
            << 3 << QList<bool>{false, true} << 1 << QStringList{"First2"} << QList<int>{1};
        // Listings ignore the included flag: both print.
        QTest::newRow("listings print every one")
            << 1 << QList<bool>{true, false} << 1 << QStringList{"First1", "First2"} << QList<int>{1, 2};
        // With nothing to print no job starts at all, checked by the empty recording below.
        QTest::newRow("prospects, none included")
            << 2 << QList<bool>{false, false} << 1 << QStringList{} << QList<int>{};
    }
    void whoGetsALabel()
    {
        QFETCH(int, kind);
        QFETCH(QList<bool>, included);
        QFETCH(int, start);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, labels);

        ProgramFolder folder;
        QList<Customer> customers = test::numberedcustomers(int(included.size()));
        // The flags must be set before the records are opened.
        for (int i = 0; i < customers.size(); ++i)
            customers[i].included = included.at(i);
        test::opencustomers(folder, kind, customers);

        QVERIFY(printlabelsheet(kind, start));

        const auto texts = ofkind(PrintOperation::Text);
        QCOMPARE(int(texts.size()), 3 * int(names.size()));
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(texts.at(3 * i).text.startsWith(names.at(i) + " "));
            // No labeladjust is set here, so the row is read with no shift.
            QCOMPARE(labelat(texts.at(3 * i), 0), labels.at(i));
        }
        if (names.isEmpty())
            QVERIFY(recording->operations.empty());
    }

    // Fields trimmed; the separators stay when the fields beside them are empty.
    void labelLines_data()
    {
        QTest::addColumn<Customer>("customer");
        QTest::addColumn<QStringList>("lines");

        // Customer fields go in the order first, last, address, city, state, zip.
        QTest::newRow("blanks around fields") << Customer{" Ann ", " Lee ", " 9 Elm St ", " Okemos ", " MI ", " 48864 "}
                                              << QStringList{"Ann Lee", "9 Elm St", "Okemos, MI 48864"};
        // The comma and both spaces stay, giving a comma followed by two spaces before the zip.
        QTest::newRow("empty city and state")
            << Customer{"Ann", "Lee", "9 Elm St", "", "", "48864"} << QStringList{"Ann Lee", "9 Elm St", ",  48864"};
        // The empty address line adds no text, so only two texts are recorded.
        QTest::newRow("only a last name")
            << Customer{"", "Lee", "", "Okemos", "MI", ""} << QStringList{" Lee", "Okemos, MI "};
    }
    void labelLines()
    {
        QFETCH(Customer, customer);
        QFETCH(QStringList, lines);
        ProgramFolder folder;
        test::opencustomers(folder, 1, {customer});
        QVERIFY(printlabelsheet(1, 1));
        // An empty line draws nothing but still moves down.
        QCOMPARE(printedtexts(), lines);
    }

    // A line too long for its label stops before the next one, marked as cut; column 3 stops at the
    // printable edge.
    void longLinesStayOnTheirLabel()
    {
        ProgramFolder folder;
        // Repeated three times, the surname is far wider than a label.
        const QString longname = QString("Vanderwoude-Smithfield").repeated(3);
        QList<Customer> customers = test::numberedcustomers(3);
        for (Customer &c : customers)
            c.last = longname;
        test::opencustomers(folder, 1, customers);
        QVERIFY(printlabelsheet(1, 1));

        Printer &p = printer();
        // The printer takes the labels' font so textwidth measures the text as it was drawn.
        p.setfontname("Arial");
        p.setfontsize(12);
        const auto texts = ofkind(PrintOperation::Text);
        // Columns 1 and 2 must end 0.1 inch before the next column's edge, for example 4204.8 -
        // 144 = 4060.8 twips for column 1; column 3 may reach the printable width.
        const QList<double> rightedge{columnx(2) - 0.1 * inch, columnx(3) - 0.1 * inch, p.scalewidth()};
        for (int column = 0; column < 3; ++column) {
            const PrintOperation &name = texts.at(3 * column);
            // A cut line ends with the ellipsis character.
            QVERIFY(name.text.endsWith(QChar(0x2026)));
            QVERIFY(name.text.startsWith(QStringLiteral("First%1 Vanderwoude").arg(column + 1)));
            QVERIFY(name.at.x() + p.textwidth(name.text) <= rightedge.at(column));
            // Only the overlong line is cut; the address still prints whole.
            QCOMPARE(texts.at(3 * column + 1).text, customers.at(column).address);
        }
    }

    // The run walks a copy: the record window's list keeps its place.
    void runKeepsTheWindowsPlace()
    {
        ProgramFolder folder;
        test::opencustomers(folder, 2, test::numberedcustomers(4));
        // Position 2 is the third record, as the First3 check below shows.
        state().prospect_rs.moveto(2);
        QVERIFY(printlabelsheet(2, 1));
        QCOMPARE(state().prospect_rs.position(), 2);
        QCOMPARE(state().prospect_rs.value("first").toString(), QString("First3"));
        // All four records print despite the moved position: 12 lines.
        QCOMPARE(printedtexts().size(), 12);
    }

    // The buttons mirror the sheet at their designed twips (15 to a pixel): rows 600 apart, 615 high.
    void windowLayout()
    {
        ProgramFolder folder;
        label &window = showlabel();
        QCOMPARE(window.windowTitle(), QString("Click on Starting Label"));
        // At 15 twips to a pixel, rows 600 twips apart are 40 pixels and 615 twips high is 41
        // pixels.
        QCOMPARE(window.size(), QSize(296, 464));
        for (int index = 0; index < 30; ++index) {
            // Button index i carries label i + 1.
            auto *button = window.findChild<QPushButton *>(QStringLiteral("Command1_%1").arg(index));
            QVERIFY(button);
            QCOMPARE(button, window.Command1.at(index));
            QCOMPARE(button->text(), QString::number(index + 1));
            QVERIFY(button->font().bold());
        }
        QCOMPARE(window.Command1[0]->geometry(), QRect(8, 8, 89, 41));
        // Index 4 is label 5, column 2 of row 2: one step right from x 8 to 104 and one row down
        // from y 8 to 48.
        QCOMPARE(window.Command1[4]->geometry(), QRect(104, 48, 89, 41));
        // Index 29 is label 30: x 8 + 2 * 96 = 200 and y 8 + 9 * 40 = 368.
        QCOMPARE(window.Command1[29]->geometry(), QRect(200, 368, 89, 41));
        QCOMPARE(window.Command2->objectName(), QString("Command2"));
        QCOMPARE(window.Command2->text(), QString("E&XIT without Printing Labels"));
        QCOMPARE(window.Command2->geometry(), QRect(8, 416, 281, 41));
        QVERIFY(!window.Command2->font().bold());
    }

    // A click asks first; the window closes after a run, stays after Cancel or a failed job.
    void clickOnALabel_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("failjob");
        QTest::addColumn<int>("printedlines");
        QTest::addColumn<bool>("staysopen");
        QTest::addColumn<QStringList>("asked");

        const QString question = "Are You Sure?: Print Labels?";
        // Two records of three lines each give 6 printed lines.
        QTest::newRow("OK") << 2 << true << false << 6 << false << QStringList{question};
        QTest::newRow("Cancel") << 2 << false << false << 0 << true << QStringList{question};
        // The printer's failure text follows the confirmation as an error, and nothing is printed.
        QTest::newRow("failed job") << 2 << true << true << 0 << true
                                    << QStringList{question, "Error: Nothing was printed. Out of paper."};
        // An emptied view prints nothing after the OK, yet the window still closes.
        QTest::newRow("view emptied meanwhile") << 0 << true << false << 0 << false << QStringList{question};
    }
    void clickOnALabel()
    {
        QFETCH(int, count);
        QFETCH(bool, answer);
        QFETCH(bool, failjob);
        QFETCH(int, printedlines);
        QFETCH(bool, staysopen);
        QFETCH(QStringList, asked);

        ProgramFolder folder;
        test::opencustomers(folder, 1, test::numberedcustomers(2));
        // Hands the listings over, which shows the label window.
        QVERIFY(handofflabels(1, "No Active Listings"));
        if (count == 0) // the view changed to an empty one after the hand-off
            QVERIFY(state().listings_rs.open(state().listings_db, View{"SELECT id FROM \"table\" WHERE id < 0", {}}));
        // The answer must be queued before the click, which asks for confirmation first.
        folder.dialogs().answers.enqueue(answer);
        if (failjob)
            recording->failnextjob = "Out of paper.";

        QPointer<label> window = loadedform<label>();
        QVERIFY(window && window->isVisible());
        // Button index 7 is label 8, checked against the first printed line below.
        QTest::mouseClick(window->Command1[7], Qt::LeftButton);
        settle();

        QCOMPARE(folder.dialogs().texts(), asked);
        QCOMPARE(int(printedtexts().size()), printedlines);
        if (printedlines > 0)
            QCOMPARE(labelat(ofkind(PrintOperation::Text).front(), 0), 8);
        QCOMPARE(bool(window), staysopen);
        if (staysopen) {
            // The next try works.
            recording->failnextjob.clear();
            folder.dialogs().answers.enqueue(true);
            window->Command1_Click(0);
            settle();
            QVERIFY(!window);
            QCOMPARE(int(printedtexts().size()), printedlines + 6);
        }
    }

    void exitPrintsNothing()
    {
        ProgramFolder folder;
        test::opencustomers(folder, 1, test::numberedcustomers(1));
        // Shows the window directly, without a hand-off.
        QPointer<label> window = &showlabel();
        QTest::mouseClick(window->Command2, Qt::LeftButton);
        settle();
        QVERIFY(!window);
        QVERIFY(recording->operations.empty());
        // Exit asks nothing.
        QVERIFY(folder.dialogs().calls.isEmpty());
    }

    // Print Labels of each record window: the empty-view text, or the code and the window.
    void handoff_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("emptytext");
        QTest::newRow("listings") << 1 << "No Active Listings";
        QTest::newRow("prospects") << 2 << "No Active Prospects";
        QTest::newRow("sold") << 3 << "No Active Customers";
    }
    void handoff()
    {
        QFETCH(int, kind);
        QFETCH(QString, emptytext);
        ProgramFolder folder;
        // 9 is a value no kind uses, so it shows whether a hand-off wrote the source.
        state().labelsource = 9;

        test::opencustomers(folder, kind, {});
        // With an empty view the hand-off only shows its message and returns false.
        QVERIFY(!handofflabels(kind, emptytext));
        QCOMPARE(folder.dialogs().texts(), QStringList{"Message: " + emptytext});
        QCOMPARE(int(state().labelsource), 9);
        QVERIFY(!loadedform<label>());

        test::opencustomers(folder, kind, test::numberedcustomers(1));
        QVERIFY(handofflabels(kind, emptytext));
        QCOMPARE(int(state().labelsource), kind);
        QVERIFY(loadedform<label>() && loadedform<label>()->isVisible());
        // The only dialog is the earlier empty-view message; showing the window asks nothing.
        QCOMPARE(folder.dialogs().calls.size(), 1);
    }

    // The listing window's menu item goes through the same hand-off.
    void listingWindowPrintLabels()
    {
        ProgramFolder folder;
        listings &window = form<listings>();
        window.show();
        // The first trigger runs while no listings are open, so only the empty-view message
        // appears.
        window.action("m_printlabels")->trigger();
        QCOMPARE(folder.dialogs().texts(), QStringList{"Message: No Active Listings"});
        QVERIFY(!loadedform<label>());

        test::opencustomers(folder, 1, test::numberedcustomers(2));
        window.action("m_printlabels")->trigger();
        QCOMPARE(int(state().labelsource), 1);
        QVERIFY(loadedform<label>() && loadedform<label>()->isVisible());
        // Unloads the listing window so it does not outlive this test.
        unloadform<listings>();
    }

    // The open label window prints the list of the latest hand-off.
    void latestHandoffDecides()
    {
        ProgramFolder folder;
        test::opencustomers(folder, 1, test::numberedcustomers(3));
        // The seventh field marks the prospect as included in printing.
        test::opencustomers(folder, 2, {{"Pat", "Prospect", "1 Oak", "Lansing", "MI", "48906", true}});
        QVERIFY(handofflabels(1, "No Active Listings"));
        label *first = loadedform<label>();
        QVERIFY(handofflabels(2, "No Active Prospects"));
        // A second hand-off reuses the open window rather than making another.
        QCOMPARE(loadedform<label>(), first);
        folder.dialogs().answers.enqueue(true);
        // The click prints the prospect from the latest hand-off, not the three listings.
        first->Command1_Click(0);
        QCOMPARE(printedtexts(), (QStringList{"Pat Prospect", "1 Oak", "Lansing, MI 48906"}));
    }
};

// Builds the application and runs every private slot, calling init before each.
QTEST_MAIN(tst_labels)
#include "tst_labels.moc"
