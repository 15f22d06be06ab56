// The prospect window on a large book of prospects: opening it on its default view, a feature search
// of the search window, the quick search and each flag pass (marking and listing the marked rows),
// each against the same work done by bare statements through SQLite's C interface on a connection of
// this benchmark's own, in the same run.
//
//   bench_prospects [rows] [program data folder]

#include "bench/benchsupport.h"
#include "core/recordwindow/flagpass.h"
#include "core/storage/clock.h"
#include "core/storage/searchviews.h"
#include "core/storage/sharedstate.h"
#include "office/security.h"
#include "prospects/prospect.h"
#include "prospects/prospectrec.h"
#include "prospects/prospectviews.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <vector>

using namespace keldo;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments args = bench::arguments(argc, argv);
    const QDate today = bench::fixtoday();
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/data/prospect.mdb");
    if (!bench::openfilledfolder(folder.path(), args, QStringLiteral("prospect.mdb"),
                                 [&](const QString &path) { return bench::fillprospects(path, args.rows, today); }))
        return 1;
    SharedState &s = state();
    s.prefs.p_prospect = QStringLiteral("5");
    s.prospect_firstload = true;

    sqlite3 *bare = nullptr;
    if (sqlite3_open_v2(qPrintable(file), &bare, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    qint64 checksum = 0;
    // One bare statement's rows stepped through, every selected column read.
    auto bareselect = [&](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(bare, sql, -1, &statement, nullptr);
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                checksum += sqlite3_column_bytes(statement, c);
        }
        sqlite3_finalize(statement);
    };

    struct Row {
        const char *what;
        double ours, bare, target;
    };
    std::vector<Row> table;
    const int runs = 5;

    // The window opened on its default view (the hot prospects), against the bare read of the grid's
    // columns of the same rows.
    const double openbare = bench::timed(runs, [&] {
        bareselect("SELECT id, first, last, co_first, co_last, address, city, homephone, dateacquired, interestlevel "
                   "FROM \"table\" WHERE interestlevel LIKE '%Hot%' ORDER BY dateacquired, last, first");
    });
    const double openours = bench::timed(runs, [&] {
        s.prospect_firstload = true;
        prospect &window = form<prospect>();
        checksum += window.grid().rows();
        delete &window;
    });
    table.push_back({"open the window on the hot prospects", openours, openbare, 3});

    // A feature search: the fresh window's two types and one feature, in table order.
    const double featurebare = bench::timed(runs, [&] {
        bareselect("SELECT id FROM \"table\" WHERE dateacquired >= '1800-01-02' AND prospecttype0 = 1 AND "
                   "prospecttype1 = 1 AND (feature3 = 1 OR c_feature3 = 1) ORDER BY id");
    });
    const double featureours = bench::timed(runs, [&] {
        const View view = searchview(
            s.prospect_db, prospectviews::searchbase(), prospectviews::searchcriteria(), [](const SearchCriterion &c) {
                CriterionValues values;
                values.checked = c.box == prospectrec::typebox(0) || c.box == prospectrec::typebox(1)
                                 || c.box == prospectrec::featurebox(3);
                return values;
            });
        RecordList found;
        found.open(s.prospect_db, view);
        checksum += found.count();
    });
    table.push_back({"feature search (both types, one feature)", featureours, featurebare, 3});

    // Quick search against the built-in LIKE.
    const double quickbare = bench::timed(runs, [&] {
        bareselect("SELECT id FROM \"table\" WHERE (last LIKE '%smi%' OR co_last LIKE '%smi%') AND city LIKE "
                   "'%field%' ORDER BY last, first");
    });
    const double quickours = bench::timed(runs, [&] {
        s.prospect_rs.open(s.prospect_db, prospectviews::quicksearch(QStringLiteral("smi"), QStringLiteral("field")));
        checksum += s.prospect_rs.count();
    });
    table.push_back({"quick search \"smi\", \"field\"", quickours, quickbare, 2});

    // Each flag pass whole: every mark cleared, the matches marked, the marked rows listed.
    struct Pass {
        const char *what;
        FlagPass pass;
        const char *bare;
    };
    const std::vector<Pass> passes{
        {"Birthdays pass, marked and listed", prospectviews::birthdays(),
         "BEGIN; UPDATE \"table\" SET Flag = 0 WHERE Flag IS NOT 0; "
         "UPDATE \"table\" SET Flag = 1 WHERE substr(birthday, 6, 5) BETWEEN '06-16' AND '06-23'; "
         "UPDATE \"table\" SET Flag = 2 WHERE substr(co_birthday, 6, 5) BETWEEN '06-16' AND '06-23'; COMMIT"},
        {"Prospects to Contact pass, marked and listed", prospectviews::prospectstocontact(),
         "BEGIN; UPDATE \"table\" SET Flag = 0 WHERE Flag IS NOT 0; "
         "UPDATE \"table\" SET Flag = 11 WHERE datenextcontact BETWEEN '2025-06-11' AND '2025-06-21'; COMMIT"},
    };
    for (const Pass &pass : passes) {
        const double b = bench::timed(runs, [&] {
            bench::sqlexec(bare, pass.bare);
            bareselect("SELECT id FROM \"table\" WHERE Flag > 0 ORDER BY last, first");
        });
        const double o = bench::timed(runs, [&] {
            const FlagPassResult result = runflagpass(s.prospect_db, pass.pass, today);
            RecordList marked;
            marked.open(s.prospect_db, result.flagview);
            checksum += marked.count();
        });
        table.push_back({pass.what, o, b, 3});
    }

    std::printf("prospects: %d rows, checksum %lld\n", args.rows, static_cast<long long>(checksum));
    std::printf("  %-48s %9s %9s %7s %7s\n", "", "ours ms", "bare ms", "ratio", "target");
    for (const Row &row : table)
        std::printf("  %-48s %9.1f %9.1f %6.2fx %6.0fx\n", row.what, row.ours, row.bare, row.ours / row.bare,
                    row.target);
    sqlite3_close(bare);
    endstate();
    return 0;
}
