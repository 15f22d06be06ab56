/*
 * Works out reference answers for tests in decimal digits, apart from floating-point arithmetic.
 * decimalsum writes each number out exactly, adds the digits place by place and lets strtod round
 * the exact total once. decimalaverage adds two-decimal amounts as cents, divides them by long
 * division and rounds half away from zero. Both keep one signed digit per place, add every input
 * first and carry only at the end, which turns a negative total into a ten's complement that is
 * then undone.
 */
#include "decimalsum.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace keldo::test {

namespace {

// Every double is a whole multiple of 2^-1074, which has 1074 decimals; none reaches 10^309.
constexpr int wholedigits = 330;
// %.1074f writes every decimal a double has, so the text read in below is the double's exact
// value.
constexpr int decimals = 1074;

} // namespace

double decimalsum(const QVariantList &numbers)
{
    // One signed digit per place, most significant first; carried once at the end.
    std::vector<long> places(wholedigits + decimals, 0);
    // This buffer holds a sign, up to 309 whole digits, the point, 1074 decimals and the
    // terminating null.
    std::vector<char> text(wholedigits + decimals + 8);
    for (const QVariant &number : numbers) {
        if (number.typeId() == QMetaType::Double)
            std::snprintf(text.data(), text.size(), "%.1074f", number.toDouble());
        else
            std::snprintf(text.data(), text.size(), "%lld", number.toLongLong());
        const std::string written(text.data());
        const bool negative = written.front() == '-';
        const std::string digits = written.substr(negative ? 1 : 0);
        // Text with no point, as from %lld, gets point equal to the length, so every digit counts
        // as a whole digit.
        const std::size_t point = std::min(digits.find('.'), digits.size());
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i == point)
                continue;
            // A digit's index counts out from the point: for "12.5", point is 2, so '1' goes to
            // 328, '2' to 329 and '5' to 330.
            const long place =
                i < point ? long(wholedigits) - long(point - i) : long(wholedigits) + long(i - point - 1);
            // A place may go far past 9 or below 0 here; only the carry brings it back into 0..9.
            places[place] += negative ? -(digits[i] - '0') : digits[i] - '0';
        }
    }
    const auto carry = [&places] {
        long carried = 0;
        for (auto place = places.rbegin(); place != places.rend(); ++place) {
            long value = *place + carried;
            // This is floor division, so every place ends up in 0..9. For example, a value of -3
            // gives carried -((9+3)/10) = -1 and a place of -3+10 = 7.
            carried = value >= 0 ? value / 10 : -((9 - value) / 10);
            *place = value - carried * 10;
        }
        return carried; // 0, or -1 for a sum below zero
    };
    // A carry of -1 out of the top means the places hold 10^n plus the sum. Negating every place
    // and carrying again leaves the magnitude; the second carry's -1 is not needed.
    const bool negative = carry() < 0;
    if (negative) {
        for (long &place : places)
            place = -place;
        carry();
    }
    std::string sum = negative ? "-" : "";
    for (int i = 0; i < wholedigits + decimals; ++i) {
        if (i == wholedigits)
            sum += '.';
        sum += char('0' + places[i]);
    }
    // strtod rounds this exact decimal to the nearest double once; a total too large for a double
    // reads as infinity.
    const double value = std::strtod(sum.c_str(), nullptr);
    // A negative total that rounds to zero would read back from the "-" text as -0.
    return value == 0 ? 0.0 : value; // never -0
}

QString decimalaverage(const QStringList &amounts)
{
    // Returning early keeps the count from ever being zero in the division below.
    if (amounts.isEmpty())
        return {};
    // The cents, one signed digit per place, lowest first; carried once at the end.
    std::vector<long> places(wholedigits + 4, 0);
    // Dropping the point turns "12.34" into the cents "1234". Digits are placed from the right, so
    // each amount needs exactly two decimals.
    for (const QString &amount : amounts) {
        const bool negative = amount.startsWith(u'-');
        QString digits = amount.mid(negative ? 1 : 0);
        digits.remove(u'.');
        for (qsizetype i = 0; i < digits.size(); ++i) {
            const long digit = digits[digits.size() - 1 - i].digitValue();
            places[static_cast<std::size_t>(i)] += negative ? -digit : digit;
        }
    }
    long carried = 0;
    for (long &place : places) {
        const long value = place + carried;
        // This uses the same floor carry as decimalsum, lowest place first, so a carry out of the
        // top is -1 only for a negative total.
        carried = value >= 0 ? value / 10 : -((9 - value) / 10);
        place = value - carried * 10;
    }
    const bool negative = carried < 0; // the places hold 10^n + the sum
    if (negative) {
        // The magnitude: 10^n less the places.
        long borrow = 0;
        for (long &place : places) {
            // This subtracts each place from 10^n with borrows. For places [5,9], lowest first
            // (95, that is 10^2 less 5), the first place gives -5, so borrow 1 and keep 5; the
            // second gives -10, so borrow 1 and keep 0. That leaves 5.
            const long value = -place - borrow;
            borrow = value < 0 ? 1 : 0;
            place = value + borrow * 10;
        }
    }
    // Long division by the count, from the highest place.
    const long count = long(amounts.size());
    long rest = 0;
    // Dividing from the highest place leaves rest below the count, as the remainder in cents.
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
        const long value = rest * 10 + *place;
        *place = value / count;
        rest = value % count;
    }
    // Rounding the magnitude gives half away from zero. For "0.01" and "0.00", 1 cent over 2
    // leaves 0 with rest 1, and 2 >= 2 rounds up to 1 cent.
    if (2 * rest >= count) {
        // The increment ripples upward while a place overflows to 10.
        for (long &place : places) {
            if (++place < 10)
                break;
            place = 0;
        }
    }
    QString text;
    for (auto place = places.rbegin(); place != places.rend(); ++place)
        text += QLatin1Char(char('0' + *place));
    const qsizetype first = text.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    // This strips the leading zeros and pads to three digits, so 5 cents becomes "005" and then
    // "0.05", and zero becomes "000" and then "0.00".
    text = text.mid(first < 0 ? text.size() : first).rightJustified(3, u'0');
    // The minus is added only when a nonzero digit remains, so a negative average that rounds to
    // zero prints as "0.00".
    return (negative && first >= 0 ? QStringLiteral("-") : QString()) + text.left(text.size() - 2) + u'.'
           + text.right(2);
}

} // namespace keldo::test
