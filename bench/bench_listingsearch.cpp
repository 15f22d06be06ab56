// The listing views on a large book of business: the quick search and each flag pass, against the
// same work done by one bare SQL statement in the same run.
//
//   bench_listingsearch [rows] [program data folder]

#include "bench/benchsupport.h"
#include "core/recordwindow/flagpass.h"
#include "core/storage/clock.h"
#include "core/storage/sharedstate.h"
#include "listings/listings.h"
#include "listings/listingviews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace keldo;

namespace {

struct Row {
    const char *what;
    double ours;
    double bare;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments args = bench::arguments(argc, argv);
    const int rows = args.rows;
    const QDate today = bench::fixtoday();
    QTemporaryDir folder;
    if (!bench::openlistingbook(folder.path(), args, today))
        return 1;
    SharedState &s = state();
    s.prefs.p_customer = QStringLiteral("5");
    s.prefs.p_expire = QStringLiteral("30");
    const int runs = 7;
    std::vector<Row> table;
    qint64 checksum = 0;

    // The baselines: one statement on a connection of the benchmark's own, through SQLite's C
    // interface, with SQLite's built-in LIKE.
    const bench::BareConnection bare(s.listings_db.path());
    auto bareselect = [&](const QString &sql) { checksum += bare.select(sql); };
    auto bareexec = [&](const QString &sql) { bare.exec(sql); };

    // Quick search: the view with its bound, escaped patterns, opened as the list.
    struct Search {
        const char *name, *city, *what;
    };
    for (const Search &search : {Search{"smi", "field", "quick search \"smi\", \"field\""},
                                 Search{"", "", "quick search, both boxes empty"}}) {
        const QString where = QStringLiteral("(last LIKE '%%1%' OR co_last LIKE '%%1%') AND city LIKE '%%2%'")
                                  .arg(QString::fromLatin1(search.name), QString::fromLatin1(search.city));
        const QString keys = QStringLiteral("SELECT id FROM \"table\" WHERE %1 ORDER BY last, first").arg(where);
        const double b = bench::timed(runs, [&] { bareselect(keys); });
        const double o = bench::timed(runs, [&] {
            s.listings_rs.open(s.listings_db, listingviews::quicksearch(QString::fromLatin1(search.name),
                                                                        QString::fromLatin1(search.city)));
        });
        table.push_back({search.what, o, b});

        // The window's search: the same, plus every grid row, against a bare read of the grid's fields.
        listings &window = form<listings>();
        window.findChild<QLineEdit *>(QStringLiteral("sname"))->setText(QString::fromLatin1(search.name));
        window.findChild<QLineEdit *>(QStringLiteral("scity"))->setText(QString::fromLatin1(search.city));
        const QString gridread =
            QStringLiteral("SELECT id, first, last, co_first, co_last, listingaddress, listingcity, listingprice, "
                           "datelisted, dateexpires FROM \"table\" WHERE %1 ORDER BY last, first")
                .arg(where);
        const double ball = bench::timed(runs, [&] { bareselect(gridread); });
        const double oall = bench::timed(runs, [&] { window.quicksearch(); });
        table.push_back({"  in the window, with the grid", oall, ball});
    }

    // Flag passes, whole: the marks and the list of the marked records, against one UPDATE that
    // computes every record's mark and writes the records whose mark changes, and one SELECT of the
    // marked records.
    const QString monthday =
        QStringLiteral("(CASE substr(%1, 6, 5) WHEN '02-29' THEN '02-28' ELSE substr(%1, 6, 5) END)");
    const QString from = today.toString(QStringLiteral("MM-dd"));
    const QString to = today.addDays(7).toString(QStringLiteral("MM-dd"));
    auto inweek = [&](const char *field) {
        return QStringLiteral("(%1 BETWEEN '%2' AND '%3')").arg(monthday.arg(QLatin1String(field)), from, to);
    };
    auto inwindow = [&](const char *field, int days) {
        return QStringLiteral("(%1 >= '%2' AND %1 <= '%3')")
            .arg(QLatin1String(field), today.addDays(-days).toString(Qt::ISODate),
                 today.addDays(days).toString(Qt::ISODate));
    };
    struct Pass {
        const char *what;
        FlagPass (*settings)();
        QString mark;
    };
    const std::vector<Pass> passes{
        {"flag pass Birthdays", &listingviews::birthdays,
         QStringLiteral("CASE WHEN %1 THEN 2 WHEN %2 THEN 1 ELSE 0 END")
             .arg(inweek("co_birthday"), inweek("birthday"))},
        {"flag pass Customers to Contact", &listingviews::customerstocontact,
         QStringLiteral("CASE WHEN %1 THEN 11 ELSE 0 END").arg(inwindow("datenextcontact", 5))},
        {"flag pass Expiring Listings", &listingviews::expiring,
         QStringLiteral("CASE WHEN %1 THEN 10 ELSE 0 END").arg(inwindow("dateexpires", 30))},
    };
    int marked = 0;
    for (const Pass &pass : passes) {
        const QString update = QStringLiteral("UPDATE \"table\" SET Flag = %1 WHERE Flag IS NOT (%1)").arg(pass.mark);
        const QString listing = QStringLiteral("SELECT id FROM \"table\" WHERE Flag > 0 ORDER BY %1")
                                    .arg(pass.settings().vieworder.join(QStringLiteral(", ")));
        // Each timed run starts from the marks another pass left, as in use.
        const FlagPass other =
            pass.settings == &listingviews::birthdays ? listingviews::expiring() : listingviews::birthdays();
        std::vector<double> bares, ours;
        for (int i = 0; i < runs; ++i) {
            runflagpass(s.listings_db, other, today);
            QElapsedTimer t;
            t.start();
            bareexec(update);
            bareselect(listing);
            bares.push_back(t.nsecsElapsed() / 1e6);
            runflagpass(s.listings_db, other, today);
            t.restart();
            const FlagPassResult result = runflagpass(s.listings_db, pass.settings(), today);
            s.listings_rs.open(s.listings_db, result.flagview);
            marked = result.marked;
            ours.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(bares.begin(), bares.end());
        std::sort(ours.begin(), ours.end());
        table.push_back({pass.what, ours[runs / 2], bares[runs / 2]});
        std::printf("%s marks %d listings\n", pass.what, marked);
    }

    std::printf("listing views: %d rows, checksum %lld\n", rows, static_cast<long long>(checksum));
    std::printf("  %-38s %10s %10s %8s\n", "", "ours ms", "bare ms", "ratio");
    for (const Row &row : table)
        std::printf("  %-38s %10.1f %10.1f %7.2fx\n", row.what, row.ours, row.bare, row.ours / row.bare);
    endstate();
    return 0;
}
