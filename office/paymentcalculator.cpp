/*
 * Works out the monthly mortgage payment for the Payment Calculator window. paymenttext turns the
 * box texts into Money values, with years times twelve giving months, and calcpayment applies the
 * annuity formula to them in doubles. A value outside the Money range, or a formula with no finite
 * result, gives nothing, and Calculate Payment reports that as Invalid Numbers. The hidden days
 * box holds 30.
 */
#include "office/paymentcalculator.h"

#include "core/storage/textrules.h"
#include "core/ui/dialogs.h"
#include "core/ui/routines.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowservices.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace keldo {

namespace {

// The largest magnitude a Money holds, 2^63 - 1 ten-thousandths, about 922337203685477.58;
// calcpayment refuses payments at or beyond it.
constexpr double moneylimit = double(std::numeric_limits<qint64>::max()) / 10000.0;

} // namespace

std::optional<Money> Money::fromdouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double scaled = std::nearbyint(value * 10000.0); // the default rounding: halves to even
    // 2^63 is the first double past the range; anything at or beyond it does not fit.
    if (!(scaled > -9223372036854775808.0 && scaled < 9223372036854775808.0))
        return std::nullopt;
    return Money{static_cast<qint64>(scaled)};
}

std::optional<double> calcpayment(Money amount, Money months, Money rate, Money days)
{
    const double A = amount.todouble();
    const double n = months.todouble();
    const double d = days.todouble();
    double payment = 0;
    // With no interest the amount is spread evenly, so 120000 over 360 months gives 333.33...; a
    // zero term has no payment.
    if (rate.units == 0) {
        if (n == 0)
            return std::nullopt;
        payment = A / n;
    } else {
        // A yearly percent becomes a monthly fraction, so 6 gives 0.005.
        const double r = rate.todouble() / 1200.0;
        if (1 + r == 0)
            return std::nullopt;
        const double v = 1 / (1 + r);
        // a is the present value of n - 1 payments of one. When days is 30, A(1 + r)/(1 + a)
        // equals the ordinary annuity payment, so 100000 at 6 percent over 360 months gives about
        // 599.55. A rate below -1200 with a fractional term makes a negative base to a fractional
        // power, which is NaN and is caught next.
        const double a = (1 - std::pow(v, n - 1)) / r;
        if (!std::isfinite(a) || 1 + a == 0)
            return std::nullopt;
        // The first-payment factor adds simple interest for d days at r per 30 days; at d = 30 it
        // is 1 + r.
        payment = A * (1 + r * d / 30) / (1 + a);
    }
    if (!std::isfinite(payment) || std::fabs(payment) >= moneylimit)
        return std::nullopt;
    return payment;
}

std::optional<QString> paymenttext(const QString &amounttext, const QString &ratetext, const QString &yearstext,
                                   const QString &daystext)
{
    const std::optional<Money> amount = Money::fromdouble(readnumber(amounttext));
    const std::optional<Money> rate = Money::fromdouble(readnumber(ratetext));
    // Years become months before the range check, so a 2.5-year term gives 30 months, and
    // fractional months reach pow unrounded.
    const std::optional<Money> months = Money::fromdouble(readnumber(yearstext) * 12);
    const std::optional<Money> days = Money::fromdouble(readnumber(daystext));
    if (!amount || !rate || !months || !days)
        return std::nullopt;
    const std::optional<double> payment = calcpayment(*amount, *months, *rate, *days);
    if (!payment)
        return std::nullopt;
    return QStringLiteral("$") + moneytext(*payment);
}

paymentcalculator::paymentcalculator()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("paymentcalculator"));
    fitonscreenwhenshown(this);
    setWindowTitle(QStringLiteral("Payment Calculator"));

    auto box = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        selecttextonfocus(edit);
        return edit;
    };
    amountfinanced = box("amountfinanced");
    interestrate = box("interestrate");
    terminmonths = box("terminmonths");
    daysuntilfirstpayment = box("daysuntilfirstpayment");
    // The days box stays hidden at 30 and Clear Form leaves it alone, so every calculation uses a
    // 30-day gap unless code sets its text.
    daysuntilfirstpayment->setText(QStringLiteral("30"));
    daysuntilfirstpayment->setVisible(false);

    auto *grid = new QGridLayout;
    const std::pair<const char *, const char *> labels[] = {
        {"Label1", "Mortgage Amount: $"}, {"Label2", "Interest Rate:"}, {"Label3", "Term in Years:"}};
    QLineEdit *boxes[] = {amountfinanced, interestrate, terminmonths};
    for (int row = 0; row < 3; ++row) {
        auto *label = new QLabel(QLatin1String(labels[row].second), this);
        label->setObjectName(QLatin1String(labels[row].first));
        // Only the amount label is right-aligned, so its trailing $ sits against its box.
        label->setAlignment(row == 0 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(boxes[row], row, 1);
    }

    Command1 = namedbutton(this, QStringLiteral("Command1"), QStringLiteral("&Clear Form"));
    Command2 = namedbutton(this, QStringLiteral("Command2"), QStringLiteral("Calculate Payment"));
    Command3 = namedbutton(this, QStringLiteral("Command3"), QStringLiteral("EXIT"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonrow({Command1, Command2, Command3}, 1455, 615));
    settaborder({amountfinanced, interestrate, terminmonths, daysuntilfirstpayment, Command1, Command2, Command3});
    resize(pixelsfromtwips(4800), pixelsfromtwips(2025));

    connect(Command1, &QPushButton::clicked, this, &paymentcalculator::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &paymentcalculator::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &paymentcalculator::Command3_Click);
}

void paymentcalculator::Command1_Click()
{
    amountfinanced->clear();
    interestrate->clear();
    terminmonths->clear();
}

void paymentcalculator::Command2_Click()
{
    const std::optional<QString> payment =
        paymenttext(amountfinanced->text(), interestrate->text(), terminmonths->text(), daysuntilfirstpayment->text());
    if (payment)
        dialogs().message(this, QStringLiteral("Payment"), *payment);
    else
        errorbox(QStringLiteral("Invalid Numbers"), this);
}

void paymentcalculator::Command3_Click()
{
    close();
}

void paymentcalculator::closeEvent(QCloseEvent *event)
{
    // Accepting lets the close go ahead, after which the window deletes itself and the main window
    // is brought forward.
    event->accept();
    bringmainwindowforward();
}

} // namespace keldo
