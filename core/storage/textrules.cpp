#include "core/storage/textrules.h"

#include <QRegularExpression>

#include <cmath>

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
        out += s.mid(i + 1, 3);
        i += 4;
    }
    return i;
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
        return QStringLiteral("0");
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    QString s = QString::number(value, 'f', 10);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

std::optional<QDate> parsedate(const QString &text)
{
    static const QRegularExpression monthfirst(QStringLiteral(R"(^(\d{1,2})([/.-])(\d{1,2})\2(\d{2}|\d{4})$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
    const QString s = trimblanks(text);
    int year = 0, month = 0, day = 0;
    if (const auto m = monthfirst.match(s); m.hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(3).toInt();
        year = m.captured(4).toInt();
        if (m.captured(4).size() == 2)
            year += year < 30 ? 2000 : 1900;
    } else if (const auto m = iso.match(s); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    if (year < 100 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

bool isdate(const QString &text)
{
    return parsedate(text).has_value();
}

QString datetext(const QDate &date)
{
    return date.isValid() ? QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year()) : QString();
}

QString isodate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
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

QString moneytext(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    double cents = std::round(value * 100.0) / 100.0;
    if (cents == 0)
        cents = 0; // no "-0.00"
    return QString::number(cents, 'f', 2);
}

} // namespace keldo
