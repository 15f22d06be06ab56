/*
 * Tests the monthly sales table: `monthtable` builds one row per calendar month of a range from
 * the sold database, `monthrange` and `readyear` turn month numbers and year text into a date
 * range, and `monthrows` counts a list of `Sale` values into those rows. Each table test writes
 * the same sales into a fresh `ProgramFolder` through `addsales`, then calls `monthtable` on the
 * shared state's `sold_db` and checks the outcome and the rows. A month with no sales is a row
 * equal to a default `MonthRow`, so only the other rows are compared, as position and text. The
 * later tests hand sales straight to `monthrows`, check that exact sums ignore the order of the
 * sales, and match a month's sums against `saletotals` over the same rows.
 */
#include "core/storage/sharedstate.h"
#include "sold/monthtable.h"

#include "core/storage/recordstore.h"
#include "core/storage/textrules.h"
#include "sold/salesstore.h"
#include "support/programfolder.h"
#include "support/recordfixture.h"

#include <QTest>

using namespace keldo;

namespace {

// Sales around the turn of 2023 and 2024: two in December, one on a leap day, a month's first days
// next to February's ends, and a stored date that is not a real date (in the January of the range).
void addsales(test::ProgramFolder &folder)
{
    // Each entry is id, datesold, sellingprice and commission. Sale 10 has a null date, so it
    // belongs to no month. December 2023 holds sales 5 and 6: 200000 + 150000 = 350000 and 6000 +
    // 4500 = 10500, the figures every 12/2023 row below expects.
    const QList<QVariantList> sales{{1, "2021-06-10", 40000, 1200},  {2, "2023-02-28", 50000, 1500},
                                    {3, "2023-03-01", 60000, 1800},  {4, "2023-09-15", 80000, 2400},
                                    {5, "2023-12-05", 200000, 6000}, {6, "2023-12-20", 150000, 4500},
                                    {7, "2024-01-00", 999, 9},       {8, "2024-02-29", 100000, 3000},
                                    {9, "2024-03-01", 70000, 2100},  {10, QVariant(), 5, 5}};
    // Every sale is stored with a net commission of 1, a field the month rows do not show.
    for (const QVariantList &s : sales)
        test::addrecord(
            folder, customerkind::sold,
            {{"id", s[0]}, {"datesold", s[1]}, {"sellingprice", s[2]}, {"commission", s[3]}, {"netcommission", 1}});
}

// Renders a row as label, units, sales and commission joined by bars. Numbers go through
// `QString::number`, so 350000 shows as "350000" and a commission of 0.5 as "0.5", without fixed
// decimals.
QString rowtext(const MonthRow &row)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(row.label)
        .arg(row.units)
        .arg(QString::number(row.sales), QString::number(row.commission));
}

} // namespace

// Drives the month table through its public functions against a program folder built anew in each
// test.
class tst_monthtable : public QObject {
    Q_OBJECT

private slots:
    // The rows of a range: how many, and every month with sales as "position=label|units|sales|commission"
    // (position from 1); every other row must be blank with zeros.
    void table_data()
    {
        // The begin and end months are numbers and the years are text, read as `readyear` reads
        // them; count is the number of rows expected, blank months included.
        QTest::addColumn<int>("bm");
        QTest::addColumn<QString>("by");
        QTest::addColumn<int>("em");
        QTest::addColumn<QString>("ey");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("sold");

        // December 2023 to February 2024 is three months. January's only sale is stored as
        // 2024-01-00, which is no real date, so row 2 stays blank.
        QTest::newRow("across the new year, a bad date skipped")
            << 12 << "2023" << 2 << "2024" << 3 << QStringList{"1=12/2023|2|350000|10500", "3=2/2024|1|100000|3000"};
        // September to December 2023 is four rows; October and November have no sales and stay
        // blank.
        QTest::newRow("two blank months in a row")
            << 9 << "2023" << 12 << "2023" << 4 << QStringList{"1=9/2023|1|80000|2400", "4=12/2023|2|350000|10500"};
        QTest::newRow("one month") << 12 << "2023" << 12 << "2023" << 1 << QStringList{"1=12/2023|2|350000|10500"};
        // Sale 8 on 2024-02-29 must fall inside February 2024, so the month's last day is the
        // 29th.
        QTest::newRow("February of a leap year ends on the 29th")
            << 2 << "2024" << 2 << "2024" << 1 << QStringList{"1=2/2024|1|100000|3000"};
        // Sale 2 on 2023-02-28 counts and sale 3 on 2023-03-01 does not, so a common year's
        // February stops at the 28th.
        QTest::newRow("February of a common year ends on the 28th")
            << 2 << "2023" << 2 << "2023" << 1 << QStringList{"1=2/2023|1|50000|1500"};
        // June 2021 to March 2024 gives (2024 - 2021) * 12 + (3 - 6) + 1 = 34 rows. February 2023
        // is 20 months after June 2021, so it sits at position 21.
        QTest::newRow("several years") << 6 << "2021" << 3 << "2024" << 34
                                       << QStringList{"1=6/2021|1|40000|1200",     "21=2/2023|1|50000|1500",
                                                      "22=3/2023|1|60000|1800",    "28=9/2023|1|80000|2400",
                                                      "31=12/2023|2|350000|10500", "33=2/2024|1|100000|3000",
                                                      "34=3/2024|1|70000|2100"};
        // `readyear` takes the number the text begins with, so "2023 AD" and "2023xyz" both read
        // as 2023 and give one month.
        QTest::newRow("year followed by letters")
            << 9 << "2023 AD" << 9 << "2023xyz" << 1 << QStringList{"1=9/2023|1|80000|2400"};
    }

    void table()
    {
        QFETCH(int, bm);
        QFETCH(QString, by);
        QFETCH(int, em);
        QFETCH(QString, ey);
        QFETCH(int, count);
        QFETCH(QStringList, sold);
        test::ProgramFolder folder;
        addsales(folder);
        // The range is read through the shared state's sold database, which the program folder
        // points at the sales just written.
        const MonthTable table = monthtable(state().sold_db, bm, by, em, ey);
        QCOMPARE(table.outcome, MonthTable::Outcome::ok);
        QCOMPARE(table.rows.size(), count);
        QStringList found;
        for (int k = 0; k < table.rows.size(); ++k) {
            // A month without sales compares equal to a default `MonthRow`, so it is skipped and
            // the sold list names only months with sales.
            if (table.rows[k] == MonthRow{})
                continue;
            // Positions count from 1 so they match the expected strings.
            found.append(QStringLiteral("%1=%2").arg(k + 1).arg(rowtext(table.rows[k])));
        }
        QCOMPARE(found, sold);
    }

    // The range the window opens with and ranges that give no table.
    void notable_data()
    {
        QTest::addColumn<int>("bm");
        QTest::addColumn<QString>("by");
        QTest::addColumn<int>("em");
        QTest::addColumn<QString>("ey");
        QTest::addColumn<MonthTable::Outcome>("outcome");
        using O = MonthTable::Outcome;
        // The end lies one month before the start in the same year, so no rows are built.
        QTest::newRow("end a month before the start") << 3 << "2024" << 2 << "2024" << O::invaliddates;
        // The end month is later, but its year is earlier, so the year decides the order before
        // the month.
        QTest::newRow("end a year before, later month") << 5 << "2024" << 6 << "2023" << O::invaliddates;
        // 2022 is a valid range with no sales at all: the outcome is nothingsold rather than
        // invaliddates.
        QTest::newRow("nothing sold") << 1 << "2022" << 12 << "2022" << O::nothingsold;
        // January 2024 holds only the sale stored as 2024-01-00. It does not count, so the month
        // is as empty as one with no rows.
        QTest::newRow("only a stored date that is not a date") << 1 << "2024" << 1 << "2024" << O::nothingsold;
        // 1000 and 9999 are the bounds `readyear` accepts, so these ranges are valid and merely
        // empty.
        QTest::newRow("earliest year") << 1 << "1000" << 1 << "1000" << O::nothingsold;
        QTest::newRow("latest year") << 12 << "9999" << 12 << "9999" << O::nothingsold;
        // Neither "1" nor "99999999" lies between 1000 and 9999, so the range is refused before
        // any months are counted.
        QTest::newRow("a billion months") << 1 << "1" << 12 << "99999999" << O::invaliddates;
        // An empty year reads as no year.
        QTest::newRow("empty year") << 1 << "" << 1 << "2024" << O::invaliddates;
        // Month 0 is outside 1 to 12.
        QTest::newRow("no month") << 0 << "2024" << 1 << "2024" << O::invaliddates;
    }

    void notable()
    {
        QFETCH(int, bm);
        QFETCH(QString, by);
        QFETCH(int, em);
        QFETCH(QString, ey);
        QFETCH(MonthTable::Outcome, outcome);
        test::ProgramFolder folder;
        addsales(folder);
        const MonthTable table = monthtable(state().sold_db, bm, by, em, ey);
        QCOMPARE(table.outcome, outcome);
        // Every outcome other than ok comes with no rows, empty months included.
        QVERIFY(table.rows.isEmpty());
    }

    // Whole numbers from 1000 to 9999, read as the number the text begins with.
    void yearrule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year"); // 0: not a year
        QTest::newRow("four digits") << "2024" << 2024;
        // Reading stops at the first letter, so the digits before it count.
        QTest::newRow("letters after") << "2024abc" << 2024;
        QTest::newRow("blanks before") << "  1999" << 1999;
        QTest::newRow("lowest") << "1000" << 1000;
        QTest::newRow("highest") << "9999" << 9999;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("two digits") << "24" << 0;
        QTest::newRow("five digits") << "10000" << 0;
        // A fraction is refused outright, not cut at the point to 2024.
        QTest::newRow("fraction") << "2024.5" << 0;
        QTest::newRow("negative") << "-2024" << 0;
        // The number must begin the text; only blanks may come before it, as the row with leading
        // blanks shows.
        QTest::newRow("letters first") << "AD 2024" << 0;
        QTest::newRow("huge") << "99999999" << 0;
    }

    void yearrule()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        // `value_or(0)` turns no year into 0, the column's mark for text that is not a year.
        const std::optional<int> read = readyear(text);
        QCOMPARE(read.value_or(0), year);
    }

    // Sales handed straight to the counting: dates outside the range or not real are skipped.
    void skipsoutsiders()
    {
        // January to February 2024. February of a leap year, so the range's last day is the 29th.
        const std::optional<MonthRange> range = monthrange(1, "2024", 2, "2024");
        QVERIFY(range);
        QCOMPARE(range->first, QDate(2024, 1, 1));
        QCOMPARE(range->last, QDate(2024, 2, 29));
        // Each sale is a date, a selling price and a commission. The last day of 2023 is before
        // the range, the null date is no date, and 1 March is after the range; only 29 February
        // counts.
        const QVector<Sale> sales{
            {QDate(2023, 12, 31), 1, 1}, {QDate(), 2, 2}, {QDate(2024, 3, 1), 3, 3}, {QDate(2024, 2, 29), 4, 0.5}};
        const QVector<MonthRow> rows = monthrows(*range, sales);
        // The range has two months, so two rows, even though January has nothing in it.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], MonthRow{});
        // The one February sale: price 4 and commission 0.5.
        QCOMPARE(rowtext(rows[1]), QString("2/2024|1|4|0.5"));
    }

    // A month's sums are exact, so the order the sales come in changes nothing: a large sale no longer
    // swallows the cents beside it.
    void monthsumsinanyorder()
    {
        const std::optional<MonthRange> range = monthrange(1, "2024", 1, "2024");
        QVERIFY(range);
        const QDate day(2024, 1, 15);
        // The exact sums are 1e16 + 0.01 - 1e16 + 0.01 + 2 = 2.02 for the prices and 0.1 + 0.2 +
        // 0.3 + 1e17 - 1e17 = 0.6 for the commissions. Added in plain doubles, a cent beside 1e16
        // is lost, and the result then depends on the order.
        QVector<Sale> sales{{day, 1e16, 0.1}, {day, 0.01, 0.2}, {day, -1e16, 0.3}, {day, 0.01, 1e17}, {day, 2, -1e17}};
        // Orders the sales by the double value of their price, for both the sort and the
        // permutation walk.
        const auto byprice = [](const Sale &a, const Sale &b) { return a.sellingprice.real < b.sellingprice.real; };
        // `next_permutation` starts from the sorted order so it visits every order of the prices.
        // The two prices of 0.01 count as equal, so that is 5! / 2 = 60 orders.
        std::sort(sales.begin(), sales.end(), byprice);
        QStringList seen;
        do {
            const QVector<MonthRow> rows = monthrows(*range, sales);
            // Seventeen significant digits tell any two doubles apart, so results that differ even
            // in the last bit give different strings.
            seen << QString::number(rows[0].sales, 'g', 17) + u'|' + QString::number(rows[0].commission, 'g', 17);
        } while (std::next_permutation(sales.begin(), sales.end(), byprice));
        // A single entry left means every order gave the same pair of sums.
        seen.removeDuplicates();
        // The doubles nearest 2.02 and 0.6, as the exact sums round.
        QCOMPARE(seen, QStringList{QString::number(2.02, 'g', 17) + u'|' + QString::number(0.6, 'g', 17)});
    }

    // A month's sums are those of the sold window's totals over the same sales, also where an amount is
    // stored as text or bytes (which the columns keep as they are when they do not read whole as a
    // number): by its leading number.
    void sumsasthesoldwindow_data()
    {
        // The first sale's selling price is 1001 and its commission 101; the second sale's, as SQL:
        QTest::addColumn<QString>("price");
        // Each amount is spliced into the UPDATE as an SQL literal, so text, a blob or a real
        // number is stored just as written.
        QTest::addColumn<QString>("commission");
        QTest::addColumn<QString>("sums"); // the month's sales and commission, as money
        // '12abc' reads as 12, so the price sum is 1001 + 12 = 1013. The leading blanks are
        // skipped, so '  7.5 dollars' reads as 7.5 and the commission sum is 101 + 7.5 = 108.50.
        QTest::newRow("text after the number") << "'12abc'"
                                               << "'  7.5 dollars'"
                                               << "1013.00|108.50";
        QTest::newRow("bytes") << "X'3135'"
                               << "X'2D302E303135'"
                               << "1016.00|100.99";
        // Neither '$5' nor '' begins with a number, so both read as 0 and the sums stay at the
        // first sale's 1001 and 101.
        QTest::newRow("text without a number") << "'$5'"
                                               << "''"
                                               << "1001.00|101.00";
        // '1e3 in all' reads as 1000, so the price sum is 2001. The commission is 101 - 2.675 =
        // 98.325, which rounds half a cent away from zero to 98.33.
        QTest::newRow("exponent, then text") << "'1e3 in all'"
                                             << "'-2.675e0 net'"
                                             << "2001.00|98.33";
        // 1234567890123.125 + 1001 = 1234567891124.125 rounds to .13, and 101 + 0.005 = 101.005
        // rounds to 101.01.
        QTest::newRow("real numbers") << "1234567890123.125"
                                      << "0.005"
                                      << "1234567891124.13|101.01";
    }

    void sumsasthesoldwindow()
    {
        QFETCH(QString, price);
        QFETCH(QString, commission);
        QFETCH(QString, sums);
        test::ProgramFolder folder;
        // Two sales on 1 and 2 May 2024, both at 1001 and 101, before sale 2's amounts are
        // replaced.
        for (int id = 1; id <= 2; ++id)
            test::addrecord(folder, customerkind::sold,
                            {{"id", id},
                             {"datesold", QStringLiteral("2024-05-0%1").arg(id)},
                             {"sellingprice", 1001},
                             {"commission", 101}});
        // The table is named "table", so it is quoted in the SQL.
        folder.sql(QStringLiteral("sold.mdb"),
                   QStringLiteral("UPDATE \"table\" SET sellingprice = %1, commission = %2 WHERE id = 2")
                       .arg(price, commission));
        // May 2024 alone, so the one row holds both sales.
        const MonthTable table = monthtable(state().sold_db, 5, "2024", 5, "2024");
        QCOMPARE(table.outcome, MonthTable::Outcome::ok);
        QCOMPARE(table.rows.size(), 1);
        // The sold window's totals are worked out over a view that selects the same May rows.
        const std::optional<SaleTotals> window = saletotals(
            state().sold_db, View{QStringLiteral("SELECT * FROM \"table\" WHERE datesold LIKE '2024-05-%'"), {}});
        QVERIFY(window);
        // The month's unit count must equal the view's row count.
        QCOMPARE(table.rows[0].units, qint64(window->count));
        // `moneytext` shows two decimals, as the expected sums are written.
        QCOMPARE(moneytext(table.rows[0].sales) + u'|' + moneytext(table.rows[0].commission), sums);
        // Besides the rounded text, the two sums must be the very same doubles.
        QCOMPARE(QString::number(table.rows[0].sales, 'g', 17) + u'|'
                     + QString::number(table.rows[0].commission, 'g', 17),
                 QString::number(window->sales, 'g', 17) + u'|' + QString::number(window->commission, 'g', 17));
    }
};

// Builds the test application and runs every private slot in order.
QTEST_MAIN(tst_monthtable)
#include "tst_monthtable.moc"
