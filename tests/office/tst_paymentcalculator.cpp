/*
 * Checks the payment figure the calculator reports, the Money type that holds it, and the window
 * that shows it. paymenttext takes the box texts of each data row and gives either the dollar text
 * or no value. Money::fromdouble is tested on its own, for the range and rounding of its
 * ten-thousandth units. The window tests click the buttons of a form got from form<>, with a
 * ProgramFolder whose dialogs record each message shown.
 */
#include "core/storage/sharedstate.h"
#include "office/form1.h"
#include "office/paymentcalculator.h"

#include "support/focusselection.h"
#include "support/programfolder.h"
#include "support/tabchain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace keldo;

class tst_paymentcalculator : public QObject {
    Q_OBJECT

private slots:
    // Box texts as typed, the 30 days of the hidden box unless given; empty result: "Invalid Numbers".
    void payment_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("years");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("shown");
        // 6% a year is 0.5% a month and 30 years is 360 payments: 100000 × 0.005 / (1 −
        // 1.005^−360) ≈ 599.55.
        QTest::newRow("30-year mortgage") << "100000"
                                          << "6"
                                          << "30"
                                          << "30"
                                          << "$599.55";
        // Without interest the amount is split evenly: 12000 over 12 months is 1000.
        QTest::newRow("no interest") << "12000"
                                     << "0"
                                     << "1"
                                     << "30"
                                     << "$1000.00";
        QTest::newRow("car loan") << "10000"
                                  << "7.5"
                                  << "5"
                                  << "30"
                                  << "$200.38";
        // With no days to the first payment the figure is the 30-day one divided by 1.005, one
        // month's interest: 599.55 / 1.005 ≈ 596.57.
        QTest::newRow("first payment at the start") << "100000"
                                                    << "6"
                                                    << "30"
                                                    << "0"
                                                    << "$596.57";
        // The term is in years and may be fractional: 2.5 years is 30 months, and 3000 / 30 = 100.
        QTest::newRow("half-year term, no interest") << "3000"
                                                     << "0"
                                                     << "2.5"
                                                     << "30"
                                                     << "$100.00";
        // A negative amount gives a negative payment, with its sign after the dollar sign.
        QTest::newRow("negative amount") << "-100000"
                                         << "6"
                                         << "30"
                                         << "30"
                                         << "$-599.55";
        // Text that is no number counts as 0 rather than as an error, giving $0.00.
        QTest::newRow("amount not a number") << "lots"
                                             << "6"
                                             << "30"
                                             << "30"
                                             << "$0.00";
        // Only the leading number of each box is read, so this row matches the 30-year mortgage
        // row.
        QTest::newRow("leading number only") << "100000 dollars"
                                             << "6%"
                                             << "30 years"
                                             << "30"
                                             << "$599.55";
        // 0.0833333 years is 0.9999996 months, and 500 over that still shows as $500.00.
        QTest::newRow("one month, no interest") << "500"
                                                << "0"
                                                << "0.0833333"
                                                << "30"
                                                << "$500.00";
        // 2200000000.0049967, some seven units in its last place below half a cent: to 15 digits it
        // would be the half, but it is nearer 0.00.
        QTest::newRow("just below half a cent") << "66000000000.1499"
                                                << "0"
                                                << "2.5"
                                                << "30"
                                                << "$2200000000.00";
        // 66000000000.15 / 30 = 2200000000.005, exactly half a cent, which rounds up.
        QTest::newRow("half a cent") << "66000000000.15"
                                     << "0"
                                     << "2.5"
                                     << "30"
                                     << "$2200000000.01";
        // An empty or zero term leaves no months to pay over, with or without interest, and gives
        // no result.
        QTest::newRow("empty term") << "100000"
                                    << "6"
                                    << ""
                                    << "30"
                                    << "";
        QTest::newRow("zero term") << "100000"
                                   << "6"
                                   << "0"
                                   << "30"
                                   << "";
        QTest::newRow("zero term, no interest") << "100000"
                                                << "0"
                                                << "0"
                                                << "30"
                                                << "";
        // -1200% a year is -100% a month, so 1 plus the monthly rate is 0.
        QTest::newRow("rate of -1200") << "100000"
                                       << "-1200"
                                       << "30"
                                       << "30"
                                       << "";
        // These rows each push a figure past what Money can hold, about 922337203685477 dollars,
        // and expect no result.
        QTest::newRow("amount beyond money") << "1e16"
                                             << "6"
                                             << "30"
                                             << "30"
                                             << "";
        QTest::newRow("rate beyond money") << "100000"
                                           << "1e300"
                                           << "30"
                                           << "30"
                                           << "";
        QTest::newRow("term beyond money") << "100000"
                                           << "6"
                                           << "1e15"
                                           << "30"
                                           << "";
        // 0.0001 years is 0.0012 months, so 900000000000000 over it is some 7.5e17 dollars a
        // payment.
        QTest::newRow("payment beyond money") << "900000000000000"
                                              << "0"
                                              << "0.0001"
                                              << "30"
                                              << "";
        // -3600% a year makes 1 plus the monthly rate -2, and 2.55 years is 30.6 months: a
        // fractional power of a negative number, which has no real value.
        QTest::newRow("negative base, fractional power") << "100000"
                                                         << "-3600"
                                                         << "2.55"
                                                         << "30"
                                                         << "";
    }

    void payment()
    {
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, years);
        QFETCH(QString, days);
        QFETCH(QString, shown);
        // A missing result is compared as empty text, which is how the rows spell 'no result'.
        const std::optional<QString> result = paymenttext(amount, rate, years, days);
        QCOMPARE(result.value_or(QString()), shown);
    }

    void money_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("units");
        // Units are ten-thousandths of a dollar: 599.55 is 5995500.
        QTest::newRow("plain") << 599.55 << true << qint64(5995500);
        // 0.00016 is 1.6 units, rounded to 2.
        QTest::newRow("nearest ten-thousandth") << 0.00016 << true << qint64(2);
        // 0.00005 is half a unit; the row expects 0, the even neighbour.
        QTest::newRow("half to even") << 0.00005 << true << qint64(0);
        // qint64 tops out at 9223372036854775807 units, about 922337203685477.58 dollars, so
        // 900000000000000 fits and 922337203685478 of either sign does not.
        QTest::newRow("large") << 900000000000000.0 << true << qint64(9000000000000000000);
        QTest::newRow("too large") << 922337203685478.0 << false << qint64(0);
        QTest::newRow("too small") << -922337203685478.0 << false << qint64(0);
        // Non-finite values are expected not to convert.
        QTest::newRow("infinite") << qInf() << false << qint64(0);
        QTest::newRow("not a number") << qQNaN() << false << qint64(0);
    }

    void money()
    {
        QFETCH(double, value);
        QFETCH(bool, fits);
        QFETCH(qint64, units);
        const std::optional<Money> money = Money::fromdouble(value);
        QCOMPARE(money.has_value(), fits);
        if (fits)
            QCOMPARE(money->units, units);
    }

    // The window: results and errors in their boxes, Clear keeps the hidden 30, EXIT returns to the
    // main window.
    void window()
    {
        test::ProgramFolder folder;
        Form1 &main = form<Form1>();
        // QPointer turns null once the calculator is deleted, which is how the exit checks below
        // see it gone.
        QPointer<paymentcalculator> calculator(&form<paymentcalculator>());
        QCOMPARE(calculator->windowTitle(), QString("Payment Calculator"));
        QVERIFY(calculator->daysuntilfirstpayment->isHidden());
        // Seven Tab steps from the amount box visit the three shown boxes and three buttons, skip
        // the hidden days box and wrap back to the amount box.
        QCOMPARE(test::tabchain(calculator->amountfinanced, 7),
                 (QStringList{"amountfinanced", "interestrate", "terminmonths", "Command1", "Command2", "Command3",
                              "amountfinanced"}));
        calculator->amountfinanced->setText("100000");
        calculator->interestrate->setText("6");
        calculator->terminmonths->setText("30");
        // Command2 computes and Command1 clears; the clear must empty the three shown boxes but
        // leave the hidden days box at 30, so the next figure still uses 30 days.
        QTest::mouseClick(calculator->Command2, Qt::LeftButton);
        QTest::mouseClick(calculator->Command1, Qt::LeftButton);
        QVERIFY(calculator->amountfinanced->text().isEmpty() && calculator->interestrate->text().isEmpty()
                && calculator->terminmonths->text().isEmpty());
        QCOMPARE(calculator->daysuntilfirstpayment->text(), QString("30"));
        calculator->amountfinanced->setText("100000");
        calculator->interestrate->setText("6");
        calculator->terminmonths->setText("30");
        QTest::mouseClick(calculator->Command2, Qt::LeftButton);
        // Computing with the term cleared gives the third message, an error, since an empty term
        // has no result.
        calculator->terminmonths->clear();
        QTest::mouseClick(calculator->Command2, Qt::LeftButton);
        QCOMPARE(folder.dialogs().texts(),
                 (QStringList{"Payment: $599.55", "Payment: $599.55", "Error: Invalid Numbers"}));

        // The main window starts hidden, so finding it visible afterwards shows that the
        // calculator raised it.
        QVERIFY(!main.isVisible());
        QTest::mouseClick(calculator->Command3, Qt::LeftButton);
        // Waits for the calculator's deferred deletion.
        QTRY_VERIFY(!calculator);
        QVERIFY(main.isVisible());                                           // brought to the front
        // form<> builds a new calculator once the old one is deleted, so no typed figures carry
        // over.
        QVERIFY(form<paymentcalculator>().amountfinanced->text().isEmpty()); // a fresh one next time

        // The close box brings the main window forward too.
        main.hide();
        calculator = &form<paymentcalculator>();
        calculator->show();
        calculator->close();
        QTRY_VERIFY(!calculator);
        QVERIFY(main.isVisible());
    }

    // Every shown box selects its text on focus, so a new figure replaces the old one.
    void boxesSelectOnFocus()
    {
        test::ProgramFolder folder;
        paymentcalculator &calculator = form<paymentcalculator>();
        calculator.show();
        // The window is made active before checking, as focus events come only once it is active.
        QApplication::setActiveWindow(&calculator);
        QVERIFY(QTest::qWaitForWindowActive(&calculator));
        // Only the three shown boxes are listed; the hidden days box is not.
        QCOMPARE(test::boxesselectingonfocus(&calculator),
                 (QStringList{"amountfinanced", "interestrate", "terminmonths"}));
    }
};

QTEST_MAIN(tst_paymentcalculator)
#include "tst_paymentcalculator.moc"
