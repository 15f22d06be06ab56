#include "core/recordwindow/fieldrules.h"
#include "core/storage/textrules.h"
#include "support/datereadings.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <random>

using namespace keldo;

class TestTextRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trim_data();
    void trim();
    void number_data();
    void number();
    void wholenumber_data();
    void wholenumber();
    void numbertext_data();
    void numbertext();
    void extremenumbers_data();
    void extremenumbers();
    void money_data();
    void money();
    void moneynoise_data();
    void moneynoise();
    void moneyreadsbackastyped();
    void date_data();
    void date();
    void showndatesreadback_data();
    void showndatesreadback();
    void slipstoredbeforeshowsasone();
    void time_data();
    void time();
    void lineends();
};

void TestTextRules::trim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("spaces both ends") << "  Smith  "
                                      << "Smith";
    QTest::newRow("tab stays") << "\tSmith "
                               << "\tSmith";
    QTest::newRow("line break stays") << " a\r\n"
                                      << "a\r\n";
    QTest::newRow("only blanks") << "    "
                                 << "";
    QTest::newRow("inner blanks stay") << " a  b "
                                       << "a  b";
}

void TestTextRules::trim()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(trimblanks(text), expected);
    QVERIFY(!trimblanks(text).isNull());
}

void TestTextRules::number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << "150" << 150.0;
    QTest::newRow("decimal") << "6.5" << 6.5;
    QTest::newRow("leading blanks") << "   42" << 42.0;
    QTest::newRow("blanks inside skipped") << "1 000" << 1000.0;
    QTest::newRow("negative") << "-2.5" << -2.5;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("trailing text") << "30 days" << 30.0;
    QTest::newRow("grouped thousands") << "150,000" << 150000.0;
    QTest::newRow("grouped millions with cents") << "1,250,000.50" << 1250000.5;
    QTest::newRow("dollar and grouping") << "$250,000" << 250000.0;
    QTest::newRow("dollar alone") << "$150" << 150.0;
    QTest::newRow("negative dollars") << "-$5" << -5.0;
    QTest::newRow("comma not in threes") << "1,50" << 1.0;
    QTest::newRow("comma after four digits") << "1500,000" << 1500.0;
    QTest::newRow("group followed by digit") << "1,5000" << 1.0;
    QTest::newRow("two points") << "1.2.3" << 1.2;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("bare exponent letter") << "2e" << 2.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("inf") << "inf" << 0.0;
    QTest::newRow("nan") << "nan" << 0.0;
    QTest::newRow("overflow") << "1e999" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("leading point") << ".5" << 0.5;
}

void TestTextRules::number()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(readnumber(text), expected);
}

void TestTextRules::wholenumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("fraction dropped") << "199.99" << qint64(199);
    QTest::newRow("toward lower") << "-2.5" << qint64(-3);
    QTest::newRow("clamped") << "99999999999" << qint64(2147483647);
}

void TestTextRules::wholenumber()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(readwholenumber(text), expected);
}

void TestTextRules::numbertext_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 250000.0 << "250000";
    QTest::newRow("fraction") << 1234.5 << "1234.5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -3.25 << "-3.25";
    QTest::newRow("cents above a million") << 1000000.07 << "1000000.07";
    QTest::newRow("more cents above a million") << 1234567.89 << "1234567.89";
    QTest::newRow("a tenth") << 0.1 << "0.1";
    QTest::newRow("two and a half") << 2.5 << "2.5";
    QTest::newRow("negative whole") << -3.0 << "-3";
    QTest::newRow("no exponent") << 1e15 << "1000000000000000";
    QTest::newRow("small, no exponent") << 1.5e-7 << "0.00000015";
    QTest::newRow("all seventeen digits") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("negative zero") << -0.0 << "0";
}

void TestTextRules::numbertext()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(keldo::numbertext(value), expected);
    QCOMPARE(readnumber(expected), value); // the same number back
}

void TestTextRules::extremenumbers_data()
{
    QTest::addColumn<double>("value");
    const double largest = std::numeric_limits<double>::max();
    QTest::newRow("largest") << largest;
    QTest::newRow("largest negative") << -largest;
    // Fifteen digits round this up past the largest double.
    QTest::newRow("rounds past the largest") << 1.797693134862315e308;
    QTest::newRow("rounds past the largest, negative") << -1.797693134862315e308;
    QTest::newRow("counted in cents, past the largest") << 1e307;
    QTest::newRow("whole, beyond 2^53") << 9007199254740994.0;
    QTest::newRow("smallest above zero") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("smallest below zero") << -std::numeric_limits<double>::denorm_min();
}

// A number is shown as stored at the ends of its range too: reading the box back gives the same
// number, so the save after showing it changes nothing.
void TestTextRules::extremenumbers()
{
    QFETCH(double, value);
    const auto readback = [](const QString &shown) { return readfinitenumber(shown).value_or(qQNaN()); };
    QVERIFY2(readback(keldo::numbertext(value)) == value, qPrintable(keldo::numbertext(value)));
    // Rounded to fifteen digits where the rule rounds: near the same number, never 0 for it.
    const double rounded = readback(keldo::numbertext(value, 15));
    QVERIFY2(std::abs(rounded - value) <= std::abs(value) * 1e-14, qPrintable(keldo::numbertext(value, 15)));
    const FieldBinding shortnumber{QStringLiteral("price"), TakeRule::Number, 0, ShowRule::ShortNumber, false};
    QCOMPARE(takevalue(shortnumber, showvalue(shortnumber, value)).toDouble(), rounded);
    // Money keeps every whole amount; only what lies below a cent is rounded away.
    const FieldBinding money{QStringLiteral("netcommission"), TakeRule::Number, 0, ShowRule::Money, false};
    const double cents = takevalue(money, showvalue(money, value)).toDouble();
    QVERIFY2(std::abs(value) < 0.005 ? cents == 0 : cents == value, qPrintable(moneytext(value)));
}

void TestTextRules::money_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << "1500"
                           << "1500.00";
    QTest::newRow("one decimal") << "1299.5"
                                 << "1299.50";
    QTest::newRow("half a cent, away from zero") << "0.125"
                                                 << "0.13";
    QTest::newRow("half a cent below zero, away from zero") << "-0.125"
                                                            << "-0.13";
    QTest::newRow("below half a cent below zero") << "-0.001"
                                                  << "0.00";
    QTest::newRow("13 digits") << "1234567890123.45"
                               << "1234567890123.45";
    QTest::newRow("14 digits") << "41255400998277.52"
                               << "41255400998277.52";
    QTest::newRow("14 digits, just below 2^46") << "70368744177663.99"
                                                << "70368744177663.99";
    QTest::newRow("15 digits") << "123456789012345.67"
                               << "123456789012345.67";
    QTest::newRow("15 digits, negative") << "-123456789012345.67"
                                         << "-123456789012345.67";
    // Stored just below half a cent, as most such amounts are: rounded as the decimal a person reads.
    QTest::newRow("half a cent, just below in binary") << "1.005"
                                                       << "1.01";
    QTest::newRow("half a cent, just below in binary, again") << "2.675"
                                                              << "2.68";
    QTest::newRow("half a cent below zero, nearer zero in binary") << "-1.005"
                                                                   << "-1.01";
    QTest::newRow("half a cent, carried into the dollars") << "9.995"
                                                           << "10.00";
    QTest::newRow("a cent and a half") << "0.015"
                                       << "0.02";
    QTest::newRow("half a cent alone") << "0.005"
                                       << "0.01";
    QTest::newRow("below half a cent") << "0.0049"
                                       << "0.00";
    QTest::newRow("half a cent below zero alone") << "-0.005"
                                                  << "-0.01";
    QTest::newRow("half a cent below zero, nearer zero in binary, again") << "-2.675"
                                                                          << "-2.68";
    QTest::newRow("half a cent exactly in binary, 13 digits") << "1234567890123.125"
                                                              << "1234567890123.13";
    QTest::newRow("half a cent exactly in binary, below zero") << "-1234567890123.125"
                                                               << "-1234567890123.13";
    QTest::newRow("half a cent from 10^13, just below in binary") << "10076309360985.895"
                                                                  << "10076309360985.90";
    QTest::newRow("half a cent from 10^13, below zero") << "-23717420159922.555"
                                                        << "-23717420159922.56";
    // From 2^44 a unit in the last place is a quarter of a cent or more, near the reach of the noise rule.
    QTest::newRow("half a cent at 2^44, within a quarter of a cent") << "17592186044416.005"
                                                                     << "17592186044416.01";
    QTest::newRow("a cent at 2^44, more than a quarter of a cent from the half") << "17592186044416.01"
                                                                                 << "17592186044416.01";
    // From 2^45 a unit in the last place is more than half a cent: the nearest cent of the stored value.
    QTest::newRow("no noise rule from 2^45: the nearest cent") << "35184372088832.0546875"
                                                               << "35184372088832.05";
    QTest::newRow("14 digits from 2^46, held within half a cent") << "90071992547409.91"
                                                                  << "90071992547409.91";
    QTest::newRow("14 digits from 2^46, below zero") << "-90071992547409.91"
                                                     << "-90071992547409.91";
    QTest::newRow("16 digits, held exactly") << "1125899906842624.25"
                                             << "1125899906842624.25";
    QTest::newRow("whole, from 10^13") << "100000000000000000000"
                                       << "100000000000000000000.00";
    QTest::newRow("zero below zero") << "-0"
                                     << "0.00";
}

// An amount shows as typed and the shown text reads back as the stored number, so saving a box that
// shows it stores no other amount.
void TestTextRules::money()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const double stored = readnumber(typed);
    QCOMPARE(moneytext(stored), shown);
    if (shown == typed)
        QCOMPARE(readnumber(moneytext(stored)), stored);
}

// How far below an exact half cent a value still counts as the half: four units in its last place, and
// no more than a quarter of a cent. Each row steps that many units from the half toward zero.
void TestTextRules::moneynoise_data()
{
    QTest::addColumn<double>("half");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("shown");
    QTest::newRow("4 units below") << 2.625 << 4 << "2.63";
    QTest::newRow("5 units below") << 2.625 << 5 << "2.62";
    QTest::newRow("4 units nearer zero, below zero") << -2.625 << 4 << "-2.63";
    QTest::newRow("5 units nearer zero, below zero") << -2.625 << 5 << "-2.62";
    // Below a power of two the units are half as large: still four of the value's own.
    QTest::newRow("4 units below, under a power of two") << 0.125 << 4 << "0.13";
    QTest::newRow("5 units below, under a power of two") << 0.125 << 5 << "0.12";
    QTest::newRow("4 units below, 13 digits") << 1234567890123.125 << 4 << "1234567890123.13";
    QTest::newRow("5 units below, 13 digits") << 1234567890123.125 << 5 << "1234567890123.12";
    // From 2^43 a unit is 2^-9, so two of them pass a quarter of a cent.
    QTest::newRow("a unit below, within a quarter of a cent") << 8796093022208.125 << 1 << "8796093022208.13";
    QTest::newRow("two units below, past a quarter of a cent") << 8796093022208.125 << 2 << "8796093022208.12";
}

void TestTextRules::moneynoise()
{
    QFETCH(double, half);
    QFETCH(int, units);
    QFETCH(QString, shown);
    double value = half;
    for (int i = 0; i < units; ++i)
        value = std::nextafter(value, 0.0);
    QCOMPARE(moneytext(value), shown);
}

namespace {

// Whether a double lies within half a cent of a whole number of cents of its sign, worked out in whole
// numbers: |100 |value| - cents| < 1/2.
bool withinhalfacent(double value, qint64 cents)
{
    int exponent = 0;
    const double fraction = std::frexp(std::abs(value), &exponent);
    const auto units = static_cast<__int128>(std::ldexp(fraction, 53)); // |value| = units * 2^(exponent - 53)
    const int below = 53 - exponent;
    const __int128 typed = cents < 0 ? -__int128(cents) : __int128(cents);
    if (below <= 0)
        return (units * 100 << -below) == typed;
    const __int128 distance = 200 * units - (2 * typed << below); // 2^(below + 1) (100 |value| - cents)
    return (distance < 0 ? -distance : distance) < (__int128(1) << below);
}

QString centstext(qint64 cents)
{
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(std::abs(cents) / 100)
        .arg(std::abs(cents) % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// Every amount typed with cents that a double holds within half a cent shows as typed, and the shown
// text reads back as the stored number; one typed with half a cent shows the cent away from zero
// wherever a unit in the double's last place is below half a cent. From 1 to 16 digits before the point.
void TestTextRules::moneyreadsbackastyped()
{
    std::mt19937_64 random(37);
    std::uniform_int_distribution<int> cent(0, 99);
    int held = 0, halves = 0;
    for (int digits = 1; digits <= 16; ++digits) {
        qint64 lowest = 1;
        for (int d = 1; d < digits; ++d)
            lowest *= 10;
        std::uniform_int_distribution<qint64> dollars(digits == 1 ? 0 : lowest, lowest * 10 - 1);
        for (int i = 0; i < 2000; ++i) {
            const qint64 cents = (i % 2 ? -1 : 1) * (dollars(random) * 100 + cent(random));
            const QString typed = centstext(cents);
            const double stored = readnumber(typed);
            if (withinhalfacent(stored, cents)) {
                ++held;
                const QString shown = moneytext(stored);
                QCOMPARE(shown, typed);
                QCOMPARE(readnumber(shown), stored);
            }
            const double half = readnumber(typed + u'5');
            if (std::abs(half) < std::ldexp(1.0, 45)) { // a unit in the last place below half a cent
                ++halves;
                QCOMPARE(moneytext(half), centstext(cents + (typed.startsWith(u'-') ? -1 : 1)));
            }
        }
    }
    QVERIFY(held > 27000); // all of 1 to 13 digits, and fewer and fewer from 14 on
    QVERIFY(halves > 26000);
}

void TestTextRules::date_data()
{
    test::adddatereadingrows();
}

// One reading for every date typed: a date box of any record, a check, a search range.
void TestTextRules::date()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // Where only a date is taken (listing and sold boxes, search ranges, views), a time alone is none.
    QCOMPARE(parsedate(text).value_or(QDate()), date);
    QCOMPARE(isdate(text), date.isValid());
    QCOMPARE(readdatetime(text).has_value(), date.isValid());
    // Where a time alone is taken too (the prospect's dates).
    const std::optional<DateAndTime> read = readdatetime(text, true);
    QCOMPARE(read.has_value(), !stored.isEmpty());
    if (!read)
        return;
    QCOMPARE(read->date, date);
    QCOMPARE(read->time, time);
    QCOMPARE(storeddatetime(*read), stored);
    QCOMPARE(datetimetext(stored), shown);
    // What is shown reads back as what is stored, so showing and saving changes nothing.
    QCOMPARE(storeddatetime(readdatetime(shown, true).value()), stored);
    if (date.isValid()) {
        QCOMPARE(parsedate(datetext(date)).value(), date);
        QCOMPARE(fromisodate(stored), date);
    }
}

void TestTextRules::showndatesreadback_data()
{
    QTest::addColumn<QDate>("date");
    const QList<QDate> dates{QDate(1000, 1, 1),   QDate(1899, 12, 30), QDate(1899, 12, 31), QDate(1929, 12, 31),
                             QDate(1930, 1, 1),   QDate(1999, 12, 31), QDate(2000, 2, 29),  QDate(2024, 2, 29),
                             QDate(2029, 12, 31), QDate(2030, 1, 1),   QDate(9999, 12, 31)};
    for (const QDate &date : dates)
        QTest::newRow(qPrintable(isodate(date))) << date;
}

// Every form in which the program shows a date or a date and time reads back to the same value,
// through the same reader the boxes, the searches and the import use.
void TestTextRules::showndatesreadback()
{
    QFETCH(QDate, date);
    QCOMPARE(parsedate(datetext(date)).value_or(QDate()), date);
    QCOMPARE(parsedate(isodate(date)).value_or(QDate()), date);
    const FieldBinding datebox = fieldrule::date("datelisted");
    QCOMPARE(takevalue(datebox, showvalue(datebox, isodate(date))).toString(), isodate(date));
    const FieldBinding datetimebox = fieldrule::datetime("dateacquired");
    for (const QTime &time : {QTime(), QTime(0, 0), QTime(0, 1), QTime(12, 0), QTime(13, 5, 7), QTime(23, 59, 59)}) {
        const QString stored = storeddatetime({date, time});
        const QString shown = datetimetext(stored);
        const std::optional<DateAndTime> read = readdatetime(shown, true);
        QVERIFY2(read, qPrintable(shown));
        QCOMPARE(storeddatetime(*read), stored);
        QCOMPARE(takevalue(datetimebox, showvalue(datetimebox, stored)).toString(), stored);
    }
}

// A year below 1000 stored before such years were refused shows in four digits, and the date box's
// check then refuses it, so the slip is named rather than kept.
void TestTextRules::slipstoredbeforeshowsasone()
{
    const FieldBinding datebox = fieldrule::date("datelisted");
    const QString shown = showvalue(datebox, QStringLiteral("0225-03-07"));
    QCOMPARE(shown, QStringLiteral("3/7/0225"));
    QVERIFY(!readsasdate(datebox, shown));
}

void TestTextRules::time_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("expected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("morning") << "8:30 AM" << QTime(8, 30) << "8:30 AM";
    QTest::newRow("no blank, lower case") << "8:30am" << QTime(8, 30) << "8:30 AM";
    QTest::newRow("noon") << "12:00 PM" << QTime(12, 0) << "12:00 PM";
    QTest::newRow("midnight") << "12:15 AM" << QTime(0, 15) << "12:15 AM";
    QTest::newRow("24 hour") << "14:05" << QTime(14, 5) << "2:05 PM";
    QTest::newRow("hour and half only") << "8 PM" << QTime(20, 0) << "8:00 PM";
    QTest::newRow("bare hour") << "8" << QTime() << "";
    QTest::newRow("13 PM") << "13:00 PM" << QTime() << "";
    QTest::newRow("minute 60") << "8:60" << QTime() << "";
    QTest::newRow("words") << "soon" << QTime() << "";
}

void TestTextRules::time()
{
    QFETCH(QString, text);
    QFETCH(QTime, expected);
    QFETCH(QString, shown);
    const auto parsed = parsetime(text);
    QCOMPARE(parsed.value_or(QTime()), expected);
    QCOMPARE(timetext(parsed.value_or(QTime())), shown);
    if (expected.isValid())
        QCOMPARE(fromsorttime(sorttime(expected)), QTime(expected.hour(), expected.minute()));
}

void TestTextRules::lineends()
{
    QCOMPARE(tocrlf("a\nb\r\nc"), QString("a\r\nb\r\nc"));
    QCOMPARE(fromcrlf("a\r\nb"), QString("a\nb"));
}

QTEST_APPLESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
