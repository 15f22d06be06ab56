/*
 * Checks BarChart's geometry and text through its public queries rather than through pixels.
 * barrect must give every row a finite, in-bounds bar, left to right, for any double, including
 * NaN, infinities, values near the double limits, and a thousand rows in 400 pixels. Bars grow up
 * or down from a shared zero line with heights in proportion to their values. labelrects returns a
 * null rect for each label that is not drawn, and the drawn labels never overlap. The tooltip
 * joins the widget's own tip with the row's label and valuetext, which the last test pins down
 * case by case.
 */
#include "sold/barchart.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <cmath>
#include <limits>
#include <numeric>

using namespace keldo;

namespace {

// Every row gets the same label; the default, a single space, is what these tests treat as a blank
// month.
QVector<BarRow> rowsof(const QVector<double> &values, const QString &label = QStringLiteral(" "))
{
    QVector<BarRow> rows;
    for (double value : values)
        rows.append({label, value});
    return rows;
}

bool finite(const QRectF &rect)
{
    // Checked before the containment test so that a NaN or infinite bar is reported by its index,
    // not by a puzzling comparison failure.
    return std::isfinite(rect.left()) && std::isfinite(rect.top()) && std::isfinite(rect.width())
           && std::isfinite(rect.height());
}

} // namespace

class tst_barchart : public QObject {
    Q_OBJECT

private slots:
    // Every row gets its own bar, left to right inside the chart, whatever the values.
    void onebarperrow_data()
    {
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QVector<double>>("values");
        QTest::newRow("one month") << QVector<double>{3};
        QTest::newRow("all zero") << QVector<double>{0, 0, 0, 0};
        QTest::newRow("blank months between") << QVector<double>{1, 0, 0, 2};
        QTest::newRow("a negative month") << QVector<double>{-500, 1000};
        // Near the double limits, the span from smallest to largest value overflows to infinity
        // unless the scaling avoids it.
        QTest::newRow("extremes") << QVector<double>{1.7e308, -1.7e308, 0};
        QTest::newRow("not numbers") << QVector<double>{std::nan(""), inf, -inf, 4};
        QTest::newRow("tiny") << QVector<double>{1e-300, 2e-300};
        // A thousand bars in 400 pixels leaves each under half a pixel wide, yet the left edges
        // must still strictly increase.
        QTest::newRow("a thousand months") << QVector<double>(1000, 7);
    }

    void onebarperrow()
    {
        QFETCH(QVector<double>, values);
        BarChart chart;
        chart.resize(400, 150);
        chart.setrows(rowsof(values));
        QCOMPARE(chart.rows().size(), values.size());
        const QRectF inside(0, 0, chart.width(), chart.height());
        // Starting at -1 lets bar 0 sit at x = 0 and still pass the strict comparison below.
        double previousleft = -1;
        for (int i = 0; i < values.size(); ++i) {
            const QRectF bar = chart.barrect(i);
            QVERIFY2(finite(bar), qPrintable(QString::number(i)));
            QVERIFY(inside.contains(bar.topLeft()) && bar.right() <= inside.right() && bar.bottom() <= inside.bottom());
            QVERIFY(bar.left() > previousleft);
            previousleft = bar.left();
        }
        // grab() paints into a pixmap, so the paint code runs on every data row, even without a
        // shown window.
        QVERIFY(!chart.grab().isNull()); // paints without trouble
    }

    // Bars grow from the zero line: up for gains, down for losses, none for a month without sales.
    void heights()
    {
        BarChart chart;
        chart.resize(400, 200);
        chart.setrows(rowsof({0, 50, 100, -50}));
        const QRectF zero = chart.barrect(0), half = chart.barrect(1), full = chart.barrect(2), loss = chart.barrect(3);
        // The zero bar has no height, so its top and bottom both mark the zero line.
        QCOMPARE(zero.height(), 0.0);
        QCOMPARE(half.bottom(), zero.bottom());
        QCOMPARE(full.bottom(), zero.bottom());
        // With values 0, 50, 100 and -50: the gains end on the zero line and the loss starts from
        // it. The 100 bar is twice the 50 bar, and the -50 bar is as tall as the 50 bar, within
        // 0.01.
        QCOMPARE(loss.top(), zero.top());
        QVERIFY(qAbs(full.height() - 2 * half.height()) < 0.01);
        QVERIFY(qAbs(loss.height() - half.height()) < 0.01);
    }

    // Labels that would overlap are left out, never a label with room; blank labels draw nothing.
    void thinning_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("labelled"); // bars with a label; the others are blank
        QTest::addColumn<QVector<int>>("shown");    // empty: check only that some but not all show
        QTest::newRow("room for all") << 600 << 3 << QVector<int>{0, 1, 2} << QVector<int>{0, 1, 2};
        // Two labels 39 bars apart have room even in 300 pixels, so thinning must not drop either
        // one.
        QTest::newRow("sparse labels keep their room") << 300 << 60 << QVector<int>{1, 40} << QVector<int>{1, 40};
        // Adjacent labels in 200 pixels overlap, so only the first of the pair is kept.
        QTest::newRow("neighbours in a narrow chart") << 200 << 24 << QVector<int>{1, 2} << QVector<int>{1};
        QVector<int> every(60);
        std::iota(every.begin(), every.end(), 0);
        QTest::newRow("sixty months") << 400 << 60 << every << QVector<int>{};
    }

    void thinning()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(QVector<int>, labelled);
        QFETCH(QVector<int>, shown);
        QVector<BarRow> rows = rowsof(QVector<double>(count, 1));
        for (int i : labelled)
            rows[i].label = QStringLiteral("12/2023");
        BarChart chart;
        chart.resize(width, 150);
        chart.setrows(rows);
        const QVector<QRectF> labels = chart.labelrects();
        QVector<int> drawn;
        QRectF previous;
        for (int i = 0; i < labels.size(); ++i) {
            // A null rect means the label is not drawn, either because it is blank or because it
            // was thinned out.
            if (labels[i].isNull())
                continue;
            drawn.append(i);
            QVERIFY(labels[i].left() >= 0 && labels[i].right() <= width);
            // The strict comparison means drawn labels may not even touch.
            QVERIFY(previous.isNull() || labels[i].left() > previous.right());
            previous = labels[i];
        }
        if (shown.isEmpty()) {
            // Sixty labels in 400 pixels cannot all fit. More than one must still show, and bar
            // 0's label always does.
            QVERIFY(drawn.size() > 1 && drawn.size() < labelled.size());
            QCOMPARE(drawn.first(), 0);
        } else {
            QCOMPARE(drawn, shown);
        }
    }

    // Over a labelled bar the tip names the month and its value; elsewhere it is the chart's own.
    void tooltip()
    {
        BarChart chart;
        chart.setToolTip(QStringLiteral("Money Made"));
        chart.resize(400, 150);
        chart.setrows({{QStringLiteral("12/2023"), 350000}, {QStringLiteral(" "), 0}});
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const QPoint over = chart.barrect(0).center().toPoint();
        // A synthetic ToolTip event at the bar's centre triggers the tip at once, without
        // simulating a hover.
        QHelpEvent help(QEvent::ToolTip, over, chart.mapToGlobal(over));
        QApplication::sendEvent(&chart, &help);
        // 350000 is written with grouping and without cents. The blank second row is not involved.
        QCOMPARE(QToolTip::text(), QString("Money Made\n12/2023: 350,000"));
        QToolTip::hideText();
    }

    // The axis and the tip write cents by the money rule, thousands grouped, whole values without cents.
    void valuetext_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 350000.0 << "350,000";
        QTest::newRow("whole below zero") << -1500.0 << "-1,500";
        // 2.675 is stored just below 2.675 in binary, yet the expected text is 2.68, so the
        // rounding is not plain rounding of the binary value.
        QTest::newRow("half a cent, just below in binary") << 2.675 << "2.68";
        QTest::newRow("half a cent, just below in binary, again") << 1.005 << "1.01";
        QTest::newRow("a cent and a half") << 0.015 << "0.02";
        QTest::newRow("half a cent below zero") << -2.675 << "-2.68";
        // Rounding up carries into a new thousands group: 999.995 becomes 1,000.00.
        QTest::newRow("half a cent carried into a new group") << 999.995 << "1,000.00";
        QTest::newRow("grouped with cents") << 1234567.125 << "1,234,567.13";
        // Values with a fraction always get two decimals, so -123456.5 shows as -123,456.50.
        QTest::newRow("grouped below zero") << -123456.5 << "-123,456.50";
        // 0.1 + 0.2 is 0.30000000000000004 in binary and must read 0.30.
        QTest::newRow("a tick of a tenth") << 0.1 + 0.2 << "0.30";
        // From 10^15 upward the text switches to exponent form, as in 2.5e+15.
        QTest::newRow("from 10^15") << 2.5e15 << "2.5e+15";
    }

    void valuetext()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(BarChart::valuetext(value), text);
    }
};

QTEST_MAIN(tst_barchart)
#include "tst_barchart.moc"
