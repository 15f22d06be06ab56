#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// Text rules that recur in every window: blanks, numbers typed as text, dates and times.
namespace keldo {

// Removes leading and trailing space characters only; tabs and line breaks stay.
QString trimblanks(const QString &text);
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
// A number in plain decimal notation: no grouping, no exponent, no trailing zeros.
QString numbertext(double value);

// Month-first date text ("3/7/2025", "03-07-25"); an impossible date is not a date.
std::optional<QDate> parsedate(const QString &text);
bool isdate(const QString &text);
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

// Money as "###0.00": two decimals rounded half away from zero, no grouping, at least one digit before
// the point, a minus sign when negative (never "-0.00").
QString moneytext(double value);

} // namespace keldo
