#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace keldo::test {

// Texts typed into date boxes and search ranges, with what they read as: a date, a date with its time
// of day, a time alone (a date only where a time by itself is taken), or nothing.
struct DateReading {
    const char *name;
    QString text;
    QDate date; // invalid for a time alone or a refused text
    QTime time; // invalid when no time of day was typed
    // As a prospect's date box stores it and shows it again; empty when it is refused.
    QString stored;
    QString shown;
};

const QList<DateReading> &datereadings();

// Adds one QTest row per reading, with the columns text, date, time, stored and shown.
void adddatereadingrows();

} // namespace keldo::test
