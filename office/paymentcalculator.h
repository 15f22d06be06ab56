#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace keldo {

// A fixed-point money value with four decimal places, the range of a signed 64-bit count of
// ten-thousandths (about 922 trillion either way).
struct Money {
    qint64 units = 0; // ten-thousandths

    // Nearest ten-thousandth (halves to even); nothing when out of range or not a number.
    static std::optional<Money> fromdouble(double value);
    double todouble() const { return double(units) / 10000.0; }
};

// The monthly payment for a loan of amount over months at the yearly rate in percent, with the first
// payment days after the start, as computed: the money rule takes it unrounded, so no rounding on the
// way moves a payment just below half a cent onto it. Nothing when the figures give no payment: a
// division by zero (no months, a rate of -1200), a power without a real value, or a result beyond the
// money range.
std::optional<double> calcpayment(Money amount, Money months, Money rate, Money days);

// Calculate Payment on the four box texts: "$599.55", or nothing for "Invalid Numbers".
std::optional<QString> paymenttext(const QString &amount, const QString &rate, const QString &years,
                                   const QString &days);

class paymentcalculator : public QWidget {
    Q_OBJECT
public:
    paymentcalculator();

    QLineEdit *amountfinanced = nullptr;
    QLineEdit *interestrate = nullptr;
    QLineEdit *terminmonths = nullptr;          // the term in years, whatever its name says
    QLineEdit *daysuntilfirstpayment = nullptr; // hidden, "30"
    QPushButton *Command1 = nullptr;            // "&Clear Form"
    QPushButton *Command2 = nullptr;            // "Calculate Payment"
    QPushButton *Command3 = nullptr;            // "EXIT"

public Q_SLOTS:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace keldo
