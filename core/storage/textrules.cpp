#include "core/storage/textrules.h"

#include "core/storage/wideinteger.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace keldo {

QString trimblanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    // Never a null text: a null one would be stored as "no value".
    return begin == end ? QStringLiteral("") : text.mid(begin, end - begin);
}

bool blank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

QString cut(const QString &text, int n)
{
    return text.left(n);
}

QString cuttrim(const QString &text, int n)
{
    return trimblanks(text.left(n));
}

QString trimcut(const QString &text, int n)
{
    return trimblanks(text).left(n);
}

namespace {

bool isdigit(const QString &s, qsizetype i)
{
    return i < s.size() && s.at(i).unicode() >= '0' && s.at(i).unicode() <= '9';
}

// Digits of the whole part, with commas dropped where they group digits in threes.
qsizetype readwholepart(const QString &s, qsizetype i, QString &out)
{
    const qsizetype start = i;
    while (isdigit(s, i))
        out += s.at(i++);
    if (i - start == 0 || i - start > 3)
        return i;
    while (i < s.size() && s.at(i) == u',' && isdigit(s, i + 1) && isdigit(s, i + 2) && isdigit(s, i + 3)
           && !isdigit(s, i + 4)) {
        out.append(s.constData() + i + 1, 3);
        i += 4;
    }
    return i;
}

// A whole number of up to 15 digits, with its sign, is exactly a double: most numbers of an import
// are read without the conversion's work. Nothing for any other text.
std::optional<double> plainwhole(const QString &number)
{
    const bool signed_ = !number.isEmpty() && (number.front() == u'-' || number.front() == u'+');
    const qsizetype digits = number.size() - (signed_ ? 1 : 0);
    if (digits < 1 || digits > 15)
        return std::nullopt;
    qint64 whole = 0;
    for (qsizetype i = signed_ ? 1 : 0; i < number.size(); ++i) {
        if (!isdigit(number, i))
            return std::nullopt;
        whole = whole * 10 + (number.at(i).unicode() - u'0');
    }
    const double value = static_cast<double>(whole);
    return number.front() == u'-' ? -value : value;
}

} // namespace

double readnumber(const QString &text)
{
    return readfinitenumber(text).value_or(0);
}

std::optional<double> readfinitenumber(const QString &text)
{
    QString s = text;
    s.remove(u' ');
    QString number;
    number.reserve(s.size() + 1); // never more than the text: one allocation a number
    qsizetype i = 0;
    auto readsign = [&] {
        if (i < s.size() && (s.at(i) == u'-' || s.at(i) == u'+'))
            number += s.at(i++);
    };
    const bool dollarfirst = i < s.size() && s.at(i) == u'$';
    if (dollarfirst)
        ++i;
    readsign();
    if (!dollarfirst && i < s.size() && s.at(i) == u'$')
        ++i;

    i = readwholepart(s, i, number);
    bool anydigit = number.size() > 0 && number.back().isDigit();
    if (i < s.size() && s.at(i) == u'.') {
        number += u'.';
        ++i;
        while (isdigit(s, i)) {
            number += s.at(i++);
            anydigit = true;
        }
    }
    if (!anydigit)
        return 0.0;
    if (i < s.size() && (s.at(i) == u'e' || s.at(i) == u'E')) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < s.size() && (s.at(j) == u'-' || s.at(j) == u'+'))
            exponent += s.at(j++);
        if (isdigit(s, j)) {
            while (isdigit(s, j))
                exponent += s.at(j++);
            number += exponent;
        }
    }
    if (const std::optional<double> whole = plainwhole(number))
        return whole;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

qint64 readwholenumber(const QString &text)
{
    const double value = std::floor(readnumber(text));
    constexpr double limit = 2147483647.0;
    return static_cast<qint64>(std::clamp(value, -limit - 1, limit));
}

QString numbertext(double value)
{
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0"); // never "-0"
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString numbertext(double value, int significant)
{
    if (!std::isfinite(value))
        return numbertext(value);
    // The rounded text reads back to a number whose shortest text has no more digits. Near the
    // largest double, rounding up passes it: such a number shows with all its digits instead.
    bool ok = false;
    const double rounded = QString::number(value, 'g', significant).toDouble(&ok);
    return numbertext(ok && std::isfinite(rounded) ? rounded : value);
}

namespace {

// Month names as the program reads them whatever the machine's language: the whole name, its first
// three letters, or "Sept".
int monthofname(const QString &name)
{
    static const QStringList months{
        QStringLiteral("january"),   QStringLiteral("february"), QStringLiteral("march"),    QStringLiteral("april"),
        QStringLiteral("may"),       QStringLiteral("june"),     QStringLiteral("july"),     QStringLiteral("august"),
        QStringLiteral("september"), QStringLiteral("october"),  QStringLiteral("november"), QStringLiteral("december"),
    };
    const QString word = name.toLower();
    if (word == u"sept")
        return 9;
    for (int i = 0; i < months.size(); ++i) {
        if (word == months.at(i) || word == months.at(i).left(3))
            return i + 1;
    }
    return 0;
}

int fullyear(const QString &digits)
{
    const int year = digits.toInt();
    if (digits.size() != 2)
        return year;
    return year + (year < 30 ? 2000 : 1900);
}

// The day a time alone is stored on.
const QDate nodateday(1899, 12, 30);

// A date as the month-first and ISO forms below read it when the text is nothing but the date in
// digits ("3/7/2025", "3-7-25", "2025-03-07"), as in most rows of an import, read without the
// expressions; nothing for any other text, which they read.
std::optional<std::optional<DateAndTime>> plaindate(const QString &s)
{
    int numbers[3] = {0, 0, 0};
    qsizetype digits[3] = {0, 0, 0};
    char16_t separators[2] = {0, 0};
    qsizetype i = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (i == s.size())
                return std::nullopt;
            separators[part - 1] = s.at(i++).unicode();
        }
        const qsizetype start = i;
        while (i < s.size() && i - start < 5 && s.at(i) >= u'0' && s.at(i) <= u'9')
            numbers[part] = numbers[part] * 10 + (s.at(i++).unicode() - u'0');
        digits[part] = i - start;
    }
    if (i != s.size() || separators[0] != separators[1])
        return std::nullopt;
    const bool shortparts = digits[0] >= 1 && digits[0] <= 2 && digits[1] >= 1 && digits[1] <= 2;
    int year = 0, month = 0, day = 0;
    if (shortparts && (separators[0] == u'/' || separators[0] == u'.' || separators[0] == u'-')
        && (digits[2] == 2 || digits[2] == 4)) {
        month = numbers[0];
        day = numbers[1];
        year = digits[2] == 2 ? numbers[2] + (numbers[2] < 30 ? 2000 : 1900) : numbers[2];
    } else if (digits[0] == 4 && separators[0] == u'-' && digits[1] >= 1 && digits[1] <= 2 && digits[2] >= 1
               && digits[2] <= 2) {
        year = numbers[0];
        month = numbers[1];
        day = numbers[2];
    } else {
        return std::nullopt;
    }
    if (year < 1000 || !QDate::isValid(year, month, day))
        return std::optional<DateAndTime>();
    return std::optional<DateAndTime>(DateAndTime{QDate(year, month, day), QTime()});
}

} // namespace

std::optional<DateAndTime> readdatetime(const QString &text, bool timealone)
{
    // Each form: month, day and year captured by name, then whatever follows the date.
    static const QRegularExpression monthfirst(
        QStringLiteral(R"(^(?<month>\d{1,2})([/.-])(?<day>\d{1,2})\2(?<year>\d{4}|\d{2})(?:\s+(?<rest>.*))?$)"));
    static const QRegularExpression iso(
        QStringLiteral(R"(^(?<year>\d{4})-(?<month>\d{1,2})-(?<day>\d{1,2})(?:\s+(?<rest>.*))?$)"));
    static const QRegularExpression named(QStringLiteral(
        R"(^(?<name>[A-Za-z]+)\.?\s*(?<day>\d{1,2})(?:\s*,\s*|\s+)(?<year>\d{4}|\d{2})(?:\s+(?<rest>.*))?$)"));
    const QString s = trimblanks(text);
    if (const std::optional<std::optional<DateAndTime>> plain = plaindate(s))
        return *plain;
    for (const QRegularExpression *form : {&monthfirst, &iso, &named}) {
        const QRegularExpressionMatch m = form->match(s);
        if (!m.hasMatch())
            continue;
        const int month = form == &named ? monthofname(m.captured(u"name")) : m.captured(u"month").toInt();
        const int year = form == &iso ? m.captured(u"year").toInt() : fullyear(m.captured(u"year"));
        const int day = m.captured(u"day").toInt();
        // Four digits below 1000 ("0225") are a slip for a year of this age, not a year long past.
        if (year < 1000 || !QDate::isValid(year, month, day))
            return std::nullopt;
        DateAndTime value{QDate(year, month, day), QTime()};
        if (const QString rest = m.captured(u"rest"); !rest.isEmpty()) {
            const std::optional<QTime> time = parsetime(rest);
            if (!time)
                return std::nullopt;
            value.time = *time;
        }
        return value;
    }
    if (timealone) {
        if (const std::optional<QTime> time = parsetime(s))
            return DateAndTime{QDate(), *time};
    }
    return std::nullopt;
}

std::optional<QDate> parsedate(const QString &text)
{
    if (const std::optional<DateAndTime> value = readdatetime(text))
        return value->date;
    return std::nullopt;
}

bool isdate(const QString &text)
{
    return parsedate(text).has_value();
}

namespace {

QString storedtime(const QTime &time)
{
    return time.toString(time.second() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
}

QString showntime(const QTime &time)
{
    QString text = timetext(time);
    if (time.second() != 0)
        text.insert(text.indexOf(u' '), u':' + QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0')));
    return text;
}

} // namespace

QString storeddatetime(const DateAndTime &value)
{
    if (!value.date.isValid())
        return value.time.isValid() ? isodate(nodateday) + u' ' + storedtime(value.time) : QString();
    if (!value.time.isValid() || value.time == QTime(0, 0))
        return isodate(value.date);
    return isodate(value.date) + u' ' + storedtime(value.time);
}

QString datetimetext(const QString &stored)
{
    const QDate date = fromisodate(stored);
    if (!date.isValid())
        return QString();
    const QString timepart = stored.mid(11);
    QTime time = QTime::fromString(timepart, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(timepart, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return datetext(date);
    if (date == nodateday)
        return showntime(time);
    if (time == QTime(0, 0))
        return datetext(date);
    return datetext(date) + u' ' + showntime(time);
}

QString datetext(const QDate &date)
{
    // The year in four digits: one below 1000, stored before such years were refused, shows as
    // "3/7/0225", which the date check then names, rather than as a year of three digits.
    return date.isValid()
               ? QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year(), 4, 10, QLatin1Char('0'))
               : QString();
}

QString isodate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return date.toString(Qt::ISODate);
    // Written out by hand: an import stores one a row, and Qt's formatting asks the calendar each time.
    const char16_t text[] = {char16_t(u'0' + year / 1000),
                             char16_t(u'0' + year / 100 % 10),
                             char16_t(u'0' + year / 10 % 10),
                             char16_t(u'0' + year % 10),
                             u'-',
                             char16_t(u'0' + month / 10),
                             char16_t(u'0' + month % 10),
                             u'-',
                             char16_t(u'0' + day / 10),
                             char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar *>(text), std::size(text));
}

QDate fromisodate(const QString &text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}

std::optional<QTime> parsetime(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{1,2})(?::(\d{2}))?(?::(\d{2}))?\s*(?:([AaPp])\.?[Mm]?\.?)?$)"));
    const auto m = pattern.match(trimblanks(text));
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const bool hasminutes = m.capturedLength(2) > 0;
    const int minute = hasminutes ? m.captured(2).toInt() : 0;
    const int second = m.capturedLength(3) > 0 ? m.captured(3).toInt() : 0;
    const QString half = m.captured(4).toUpper();
    if (half.isEmpty()) {
        if (!hasminutes)
            return std::nullopt;
    } else {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (half == u"P" ? 12 : 0);
    }
    if (!QTime::isValid(hour, minute, second))
        return std::nullopt;
    return QTime(hour, minute, second);
}

QString timetext(const QTime &time)
{
    if (!time.isValid())
        return QString();
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString sorttime(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
}

QTime fromsorttime(const QString &text)
{
    return QTime::fromString(text.left(5), QStringLiteral("HH:mm"));
}

QString tocrlf(const QString &text)
{
    QString s = fromcrlf(text);
    s.replace(u'\n', QStringLiteral("\r\n"));
    return s;
}

QString fromcrlf(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

MoneyCents moneycents(double value)
{
    if (!std::isfinite(value) || value == 0)
        return {};
    // |value| = units * 2^exponent exactly, units a whole number below 2^53; so 100 |value| is
    // cents * 2^exponent, cents below 2^60.
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    exponent -= 53;
    const quint64 cents = static_cast<quint64>(std::ldexp(fraction, 53)) * 100;
    const bool negative = value < 0;
    if (exponent >= 0) // whole dollars
        return {negative, cents, exponent};
    const int below = -exponent; // the bits of 100 |value| below the point
    if (below > 100)
        return {}; // far below a cent
    const unsigned __int128 one = static_cast<unsigned __int128>(1) << below;
    const auto whole = static_cast<quint64>(cents >> std::min(below, 63));
    const unsigned __int128 rest = below > 63 ? cents : cents - (static_cast<unsigned __int128>(whole) << below);
    // Twice the distance of 100 |value| above the half cent after whole, in units of 2^-below cents,
    // where a unit in the last place of the value is 200: a tie within four of those, and within a
    // quarter of a cent, so that no amount typed with cents is ever taken for a half. Where a unit in the
    // last place is half a cent or more, an amount typed with half a cent cannot be told from the whole
    // cents beside it: there only the exact half is one.
    const auto abovehalf = static_cast<__int128>(2 * rest) - static_cast<__int128>(one);
    const __int128 noise = below >= 8 ? std::min<__int128>(4 * 200, one / 2) : 0;
    const quint64 shown = whole + (abovehalf >= -noise ? 1 : 0);
    return {negative && shown != 0, shown, 0};
}

QString moneytext(double value)
{
    const MoneyCents cents = moneycents(value);
    WideInteger<34> wide; // cents below 2^1031
    wide.add(cents.magnitude, cents.shift, cents.negative);
    const WideInteger<34>::Magnitude shown = wide.magnitude();
    return moneytext(shown.negative, shown.digits());
}

QString moneytext(bool negative, const std::string &cents)
{
    std::string digits = cents;
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    QString text = negative && !zero ? QStringLiteral("-") : QString();
    text += QLatin1String(digits.data(), static_cast<qsizetype>(digits.size() - 2));
    text += u'.';
    text += QLatin1String(digits.data() + digits.size() - 2, 2);
    return text;
}

} // namespace keldo
