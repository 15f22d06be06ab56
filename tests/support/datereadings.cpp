/*
 * Holds one shared table of typed date texts with the date, time, stored text and shown text each
 * should read as, and feeds that table to data-driven QTest functions. A test's data function
 * calls adddatereadingrows, which adds one named row per reading, and the test function then
 * fetches the columns text, date, time, stored and shown. Refused texts carry an invalid date and
 * time and empty stored and shown texts.
 */
#include "datereadings.h"

#include <QTest>

namespace keldo::test {

const QList<DateReading> &datereadings()
{
    // The function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the run. The rows fix the two-digit year split: 29 reads as 2029 and
    // 30 as 1930. A 24-hour time is shown with AM or PM, and a midnight time is dropped from both
    // stored and shown. A time alone is stored on the date 1899-12-30 and shown without a date. A
    // day-first text is refused.
    static const QList<DateReading> table{
        {"month first", "3/7/2025", QDate(2025, 3, 7), {}, "2025-03-07", "3/7/2025"},
        {"padded", "03/07/2025", QDate(2025, 3, 7), {}, "2025-03-07", "3/7/2025"},
        {"blanks around", "  12/31/1999 ", QDate(1999, 12, 31), {}, "1999-12-31", "12/31/1999"},
        {"dashes", "3-7-2025", QDate(2025, 3, 7), {}, "2025-03-07", "3/7/2025"},
        {"dots", "3.7.2025", QDate(2025, 3, 7), {}, "2025-03-07", "3/7/2025"},
        {"two-digit year 2000s", "1/2/25", QDate(2025, 1, 2), {}, "2025-01-02", "1/2/2025"},
        {"two-digit year 1900s", "1/2/45", QDate(1945, 1, 2), {}, "1945-01-02", "1/2/1945"},
        {"two-digit year, dots", "3.5.24", QDate(2024, 3, 5), {}, "2024-03-05", "3/5/2024"},
        {"as stored", "2025-03-07", QDate(2025, 3, 7), {}, "2025-03-07", "3/7/2025"},
        {"month written out", "March 5, 2024", QDate(2024, 3, 5), {}, "2024-03-05", "3/5/2024"},
        {"month shortened", "Mar 5, 2024", QDate(2024, 3, 5), {}, "2024-03-05", "3/5/2024"},
        {"shortened, no comma", "Mar 5 2024", QDate(2024, 3, 5), {}, "2024-03-05", "3/5/2024"},
        {"shortened with a point, any case", "sept. 30, 2024", QDate(2024, 9, 30), {}, "2024-09-30", "9/30/2024"},
        {"written out, two-digit year", "December 25, 99", QDate(1999, 12, 25), {}, "1999-12-25", "12/25/1999"},
        {"leap day", "2/29/2024", QDate(2024, 2, 29), {}, "2024-02-29", "2/29/2024"},
        {"last day there is", "12/31/9999", QDate(9999, 12, 31), {}, "9999-12-31", "12/31/9999"},
        {"two-digit year, last of the 2000s", "12/31/29", QDate(2029, 12, 31), {}, "2029-12-31", "12/31/2029"},
        {"two-digit year, first of the 1900s", "1/1/30", QDate(1930, 1, 1), {}, "1930-01-01", "1/1/1930"},
        {"with a time of day", "3/5/2024 10:30 AM", QDate(2024, 3, 5), QTime(10, 30), "2024-03-05 10:30",
         "3/5/2024 10:30 AM"},
        {"with a 24-hour time", "3/5/2024 22:15", QDate(2024, 3, 5), QTime(22, 15), "2024-03-05 22:15",
         "3/5/2024 10:15 PM"},
        {"written out with a time", "March 5, 2024 9:05 pm", QDate(2024, 3, 5), QTime(21, 5), "2024-03-05 21:05",
         "3/5/2024 9:05 PM"},
        {"with seconds", "3/5/2024 10:30:15 AM", QDate(2024, 3, 5), QTime(10, 30, 15), "2024-03-05 10:30:15",
         "3/5/2024 10:30:15 AM"},
        {"with midnight", "3/5/2024 12:00 AM", QDate(2024, 3, 5), QTime(0, 0), "2024-03-05", "3/5/2024"},
        {"a time alone", "10:30 AM", {}, QTime(10, 30), "1899-12-30 10:30", "10:30 AM"},
        {"a 24-hour time alone", "22:15", {}, QTime(22, 15), "1899-12-30 22:15", "10:15 PM"},
        {"impossible day and month", "13/45/2024", {}, {}, "", ""},
        {"February 30", "2/30/2024", {}, {}, "", ""},
        {"not a leap year", "2/29/2023", {}, {}, "", ""},
        {"month 13", "13/1/2024", {}, {}, "", ""},
        {"written-out month, impossible day", "April 31, 2024", {}, {}, "", ""},
        {"no such month", "Marchember 5, 2024", {}, {}, "", ""},
        {"no year", "Mar 5", {}, {}, "", ""},
        {"mixed separators", "3/7-2025", {}, {}, "", ""},
        // Four digits below 1000 are a slip for this century's year, not a year to keep.
        {"four-digit year below 1000", "3/7/0225", {}, {}, "", ""},
        {"last day below 1000", "12/31/0999", {}, {}, "", ""},
        {"written out, year below 1000", "Mar 7 0225", {}, {}, "", ""},
        {"as stored, year below 1000", "0225-03-07", {}, {}, "", ""},
        {"three-digit year", "3/7/225", {}, {}, "", ""},
        {"day first", "31/12/2024", {}, {}, "", ""},
        {"impossible time", "3/5/2024 25:00", {}, {}, "", ""},
        {"a word after the date", "3/5/2024 soon", {}, {}, "", ""},
        {"a word", "soon", {}, {}, "", ""},
        {"a bare number", "10", {}, {}, "", ""},
        {"empty", "", {}, {}, "", ""},
    };
    return table;
}

void adddatereadingrows()
{
    // The column order here must match the order of the values streamed into each row below.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    for (const DateReading &r : datereadings())
        QTest::newRow(r.name) << r.text << r.date << r.time << r.stored << r.shown;
}

} // namespace keldo::test
