#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>
#include <string>

// Text rules that recur in every window: blanks, numbers typed as text, dates and times.
namespace keldo {

// Removes leading and trailing space characters only; tabs and line breaks stay.
QString trimblanks(const QString &text);
// Whether the text holds nothing but white space (space characters, tabs, line breaks), or nothing.
bool blank(const QString &text);
// The first n characters.
QString cut(const QString &text, int n);
// Cut to n characters, then trim (and the reverse), as the record fields take their boxes.
QString cuttrim(const QString &text, int n);
QString trimcut(const QString &text, int n);

// A text read as a number: its longest leading decimal number (sign, digits, one point, exponent;
// blanks inside skipped), 0 when there is none. A leading "$" and commas grouping digits in threes
// are read as the user meant them: "$250,000" is 250000.
double readnumber(const QString &text);
// As readnumber, but nothing when the number it reads is too large or too small for a double
// ("1e309", "1e-400"), which readnumber reads as 0.
std::optional<double> readfinitenumber(const QString &text);
// readnumber rounded toward lower numbers (199.99 is 199, -2.5 is -3), clamped to 32 bits.
qint64 readwholenumber(const QString &text);
// A number as stored: the shortest plain decimal text that reads back to the same number (no grouping,
// no exponent, no trailing zeros: 1000000.07, 0.1, -3, 1000000000000000).
QString numbertext(double value);
// The same, rounded first to at most this many significant digits; unrounded where rounding would
// pass the largest number a double holds.
QString numbertext(double value, int significant);

// A date and time of day as typed, month first: "3/7/2025", "03-07-25", "3.7.2025", "2025-03-07",
// "March 7, 2025", "Mar 7 2025", each optionally followed by a time of day ("10:30 AM", "22:15").
// A time of day by itself ("10:30 AM") is read only when timealone is set. An impossible date or time
// is not a date, and so is a year of four digits below 1000 ("0225", a slip). Every date typed anywhere
// is read here.
struct DateAndTime {
    QDate date; // invalid for a time alone
    QTime time; // invalid when no time was given
};
std::optional<DateAndTime> readdatetime(const QString &text, bool timealone = false);
// The date that readdatetime reads, without its time of day.
std::optional<QDate> parsedate(const QString &text);
bool isdate(const QString &text);
// Stored as "2025-03-07", "2025-03-07 10:30" (with ":ss" when the seconds are not 0); a time alone on the
// day 1899-12-30, the day of no date; midnight with a date is the date alone.
QString storeddatetime(const DateAndTime &value);
// A stored date shown as "3/7/2025", followed by its time of day when it has one ("3/7/2025 10:30 AM");
// a time alone shows alone ("10:30 AM"). Empty when the text is no stored date.
QString datetimetext(const QString &stored);
QString datetext(const QDate &date); // "3/7/2025", empty for an invalid date
QString isodate(const QDate &date);  // "2025-03-07", how dates are stored
QDate fromisodate(const QString &text);

// Time text: "8:30 AM", "8:30am", "14:05", "8 PM".
std::optional<QTime> parsetime(const QString &text);
QString timetext(const QTime &time); // "8:30 AM"
QString sorttime(const QTime &time); // "08:30", how times are stored
QTime fromsorttime(const QString &text);

// Multi-line boxes hold LF; stored text uses CR LF.
QString tocrlf(const QString &text);
QString fromcrlf(const QString &text);

// An amount as money shows it, a whole number of cents: magnitude * 2^shift (shift is 0 but for whole
// dollars from 2^53 on). The nearest cent of the stored value; a value within rounding noise of half a
// cent (four units in its last place, and less than a quarter of a cent) counts as the half cent, and a
// half cent goes away from zero: a stored 1.005 is 101 cents, -2.675 is -268, 0.125 is 13. So every
// amount typed with cents that a double holds within half a cent is its typed cents, at every size.
// Where the double's unit in the last place is half a cent or more only an exact half is one.
struct MoneyCents {
    bool negative = false;
    quint64 magnitude = 0;
    int shift = 0;
};
MoneyCents moneycents(double value);
// Money as "###0.00": no grouping, at least one digit before the point, a minus sign when negative
// (never "-0.00"). The amount's cents (moneycents); "0.00" for no finite number.
QString moneytext(double value);
// The same for a whole number of cents given by its sign and its decimal digits (no leading zeros).
QString moneytext(bool negative, const std::string &cents);

} // namespace keldo
