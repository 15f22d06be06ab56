/*
 * Drives the sold-sales graph window as a user would and checks the three BarChart children it
 * fills. Each test seeds a ProgramFolder with sold records, opens the window with showgraph, sets
 * the month range with chooserange and clicks Command1. Results are read back through rows,
 * barrect, labelrects and the charts' tips. Other checks cover the defaults on load, the two error
 * messages that leave the charts untouched, money text that matches the sold window's total, and
 * leaving by EXIT or the close box.
 */
#include "core/storage/sharedstate.h"
#include "core/ui/windowservices.h"
#include "sold/barchart.h"
#include "sold/graph.h"
#include "sold/sold.h"

#include "core/storage/recordstore.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"
#include "support/tabchain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

using namespace keldo;

namespace {

void addsales(test::ProgramFolder &folder)
{
    // One sale in the first month of a four-month range and two in the last. The last month sums
    // to 2 units, 200000 + 150000 = 350000 in sales and 6000 + 4500 = 10500 in commission.
    const QList<QVariantList> sales{
        {1, "2023-09-15", 80000, 2400}, {2, "2023-12-05", 200000, 6000}, {3, "2023-12-20", 150000, 4500}};
    for (const QVariantList &s : sales)
        test::addrecord(folder, customerkind::sold,
                        {{"id", s[0]}, {"datesold", s[1]}, {"sellingprice", s[2]}, {"commission", s[3]}});
}

void chooserange(graph &window, int bm, const QString &by, int em, const QString &ey)
{
    // Months are passed 1-based and turned into the combo index. Years are typed as text, so
    // non-numeric or huge years can be tried.
    window.mon1->setCurrentIndex(bm - 1);
    window.year1->setText(by);
    window.mon2->setCurrentIndex(em - 1);
    window.year2->setText(ey);
}

QStringList labels(const BarChart *chart)
{
    QStringList texts;
    for (const BarRow &row : chart->rows())
        texts.append(row.label);
    return texts;
}

QList<double> values(const BarChart *chart)
{
    QList<double> numbers;
    for (const BarRow &row : chart->rows())
        numbers.append(row.value);
    return numbers;
}

} // namespace

class tst_graph : public QObject {
    Q_OBJECT

private slots:
    // Load: this month of this year at both ends, the charts hidden, every named control in place.
    void load()
    {
        test::ProgramFolder folder; // 16 June 2025
        graph &window = showgraph();
        QCOMPARE(window.windowTitle(), QString("Graph of Sales"));
        QCOMPARE(window.Label1->text(), QString("UNITS SOLD"));
        // Both captions share the object name Label2; the window exposes them as the two elements
        // of Label2.
        const QList<QLabel *> captions = window.findChildren<QLabel *>("Label2");
        QCOMPARE(captions.size(), 2);
        QCOMPARE(window.Label2[0]->text(), QString("TOTAL IN SALES"));
        QCOMPARE(window.Label2[1]->text(), QString("COMMISSION"));
        QVERIFY(window.Label1->font().bold() && window.Label1->font().underline());
        QCOMPARE(window.Frame1->title(), QString("Choose Beginning and Ending Month and Year"));
        QCOMPARE(window.Command1->text(), QString("Create &Graphs"));
        QCOMPARE(window.Command3->text(), QString("E&XIT"));
        const QStringList tips{window.chart1->toolTip(), window.chart2->toolTip(), window.chart3->toolTip(),
                               window.mon1->toolTip(),   window.year1->toolTip(),  window.mon2->toolTip(),
                               window.year2->toolTip()};
        QCOMPARE(tips, (QStringList{"Units Sold", "Money Made", "Money Made", "Beginning Month", "Beginning Year",
                                    "Ending Month", "Ending Year"}));
        for (QComboBox *month : {window.mon1, window.mon2}) {
            QCOMPARE(month->count(), 12);
            QCOMPARE(month->itemText(0), QString("January"));
            QCOMPARE(month->itemText(11), QString("December"));
            QCOMPARE(month->currentText(), QString("June"));
            QVERIFY(!month->isEditable());
        }
        QCOMPARE(window.year1->text(), QString("2025"));
        QCOMPARE(window.year2->text(), QString("2025"));
        for (BarChart *chart : {window.chart1, window.chart2, window.chart3})
            QVERIFY(!chart->isVisible());
        // Seven steps through a chain of six controls end back on mon1, showing the tab order is a
        // closed loop.
        QCOMPARE(test::tabchain(window.mon1, 7),
                 (QStringList{"mon1", "year1", "mon2", "year2", "Command1", "Command3", "mon1"}));
    }

    // A range with two months without sales draws four bars in each chart, the last one present.
    void drawsEveryMonth()
    {
        test::ProgramFolder folder;
        addsales(folder);
        graph &window = showgraph();
        // The window must be exposed before charts can report isVisible() and grab() can paint
        // real pixels.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        chooserange(window, 9, "2023", 12, "2023");
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QVERIFY(folder.dialogs().calls.isEmpty());
        // The two months without sales get the blank label " ", but they still get bars.
        const QStringList months{"9/2023", " ", " ", "12/2023"};
        for (BarChart *chart : {window.chart1, window.chart2, window.chart3}) {
            QVERIFY(chart->isVisible());
            QCOMPARE(labels(chart), months);
        }
        QCOMPARE(values(window.chart1), (QList<double>{1, 0, 0, 2}));
        QCOMPARE(values(window.chart2), (QList<double>{80000, 0, 0, 350000}));
        // Worked totals from addsales: units 1 and 2, sales 80000 and 350000, commission 2400 and
        // 10500. Empty months are 0.
        QCOMPARE(values(window.chart3), (QList<double>{2400, 0, 0, 10500}));
        // Axis numbers of one digit and of six share one left edge of the plot areas.
        QVERIFY(window.chart1->axiswidth() < window.chart2->axiswidth());
        QCOMPARE(window.chart1->plotrect().left(), window.chart2->plotrect().left());
        QCOMPARE(window.chart3->plotrect().left(), window.chart2->plotrect().left());

        // Writes a picture of the window to the temp folder; only the success of the save is
        // checked.
        QVERIFY(window.grab().save(QDir::temp().filePath("graph.png")));
        const QImage image = window.chart2->grab().toImage();
        const QColor white(Qt::white);
        for (int i : {0, 3}) {
            const QRectF bar = window.chart2->barrect(i);
            QVERIFY(bar.height() > 10);
            QVERIFY(image.rect().contains(bar.toRect()));
            // A non-white centre shows the tall bars were actually painted.
            QVERIFY(image.pixelColor(bar.center().toPoint()) != white);
        }
        for (int i : {1, 2}) {
            const QRectF bar = window.chart2->barrect(i);
            QCOMPARE(bar.height(), 0.0);
            // Ten pixels above a zero-height bar is still white, so nothing is drawn for an empty
            // month.
            QCOMPARE(image.pixelColor(bar.center().toPoint() - QPoint(0, 10)), white);
        }
        const QVector<QRectF> drawn = window.chart2->labelrects();
        // The blank middle labels produce null rects, while the two real months are drawn.
        QVERIFY(!drawn[0].isNull() && drawn[1].isNull() && drawn[2].isNull() && !drawn[3].isNull());
    }

    // "Invalid Dates!" and "No Customers Sold Between those Dates" leave the charts as they were:
    // hidden after load, showing the last range after a successful one.
    void messagesLeaveCharts_data()
    {
        QTest::addColumn<int>("bm");
        QTest::addColumn<QString>("by");
        QTest::addColumn<int>("em");
        QTest::addColumn<QString>("ey");
        QTest::addColumn<QString>("message");
        QTest::newRow("end before start") << 12 << "2023" << 11 << "2023"
                                          << "Error: Invalid Dates!";
        // Both a one-digit year and an eight-digit year must be refused as invalid dates.
        QTest::newRow("year not a year") << 1 << "1" << 12 << "99999999"
                                         << "Error: Invalid Dates!";
        QTest::newRow("nothing sold") << 1 << "2022" << 12 << "2022"
                                      << "Message: No Customers Sold Between those Dates";
    }

    void messagesLeaveCharts()
    {
        QFETCH(int, bm);
        QFETCH(QString, by);
        QFETCH(int, em);
        QFETCH(QString, ey);
        QFETCH(QString, message);
        test::ProgramFolder folder;
        addsales(folder);
        graph &window = showgraph();
        chooserange(window, bm, by, em, ey);
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QCOMPARE(folder.dialogs().texts(), QStringList{message});
        // After load, a failing range neither shows the charts nor fills them.
        QVERIFY(!window.chart1->isVisible());
        QVERIFY(window.chart1->rows().isEmpty());

        // A successful one-month range followed by the failing range again shows that an error
        // keeps the last good charts.
        chooserange(window, 12, "2023", 12, "2023");
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QCOMPARE(labels(window.chart3), QStringList{"12/2023"});
        chooserange(window, bm, by, em, ey);
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QCOMPARE(folder.dialogs().texts(), (QStringList{message, message}));
        for (BarChart *chart : {window.chart1, window.chart2, window.chart3}) {
            QVERIFY(chart->isVisible());
            QCOMPARE(labels(chart), QStringList{"12/2023"});
        }
    }

    // A month's commission reads in the graph's tip as the sold window's total shows it.
    void moneyasthesoldwindow_data()
    {
        QTest::addColumn<double>("commission");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2.675") << 2.675 << "2.68";
        QTest::newRow("1.005") << 1.005 << "1.01";
        QTest::newRow("0.015") << 0.015 << "0.02";
        QTest::newRow("-2.675") << -2.675 << "-2.68";
    }

    void moneyasthesoldwindow()
    {
        QFETCH(double, commission);
        QFETCH(QString, shown);
        test::ProgramFolder folder; // 16 June 2025
        test::addrecord(folder, customerkind::sold,
                        {{"id", 1}, {"datesold", "2025-06-02"}, {"sellingprice", 1000}, {"commission", commission}});
        graph &window = showgraph();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Clicking without choosing a range uses the load defaults, the current month at both
        // ends, so the one sale in that month is charted.
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QCOMPARE(values(window.chart3), QList<double>{commission});
        const QPoint over = window.chart3->barrect(0).center().toPoint();
        QHelpEvent help(QEvent::ToolTip, over, window.chart3->mapToGlobal(over));
        QApplication::sendEvent(window.chart3, &help);
        const QString tip = QToolTip::text();
        QToolTip::hideText();
        // The month label carries no leading zero, and the value is rounded like the valuetext
        // cases.
        QCOMPARE(tip, "Money Made\n6/2025: " + shown);

        // The sold window's ttcom label is read, and the window is unloaded before comparing, so
        // it does not remain loaded if the comparison fails.
        const QString total = form<sold>().findChild<QLabel *>(QStringLiteral("ttcom"))->text();
        unloadform<sold>();
        QCOMPARE(total, shown);
    }

    // EXIT and the close box unload the window and bring the main window forward.
    void leaving_data()
    {
        QTest::addColumn<bool>("closebox");
        QTest::newRow("EXIT") << false;
        QTest::newRow("close box") << true;
    }

    void leaving()
    {
        QFETCH(bool, closebox);
        test::ProgramFolder folder;
        int forwarded = 0;
        // Counts how often the graph asks for the main window to be brought forward.
        setmainwindowforwarder([&forwarded] { ++forwarded; });
        QPointer<graph> window(&showgraph());
        if (closebox)
            window->close();
        else
            QTest::mouseClick(window->Command3, Qt::LeftButton);
        // QTRY_VERIFY keeps the event loop running until the QPointer clears, which happens only
        // once the window is destroyed.
        QTRY_VERIFY(!window);
        // Removes the forwarder before the lambda's captured local goes out of scope.
        setmainwindowforwarder({});
        // Each way of leaving brings the main window forward exactly once.
        QCOMPARE(forwarded, 1);
        QVERIFY(!loadedform<graph>());
    }
};

QTEST_MAIN(tst_graph)
#include "tst_graph.moc"
