// The listing window on a large book of business: opening its default view (query, list of keys,
// grid rows) and moving to record mode, against a bare SQL read of the same rows in the same run.
//
//   bench_listings [rows] [program data folder]

#include "bench/benchsupport.h"
#include "core/storage/sharedstate.h"
#include "listings/listings.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>

using namespace keldo;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments args = bench::arguments(argc, argv);
    const int rows = args.rows;
    QTemporaryDir folder;
    if (!bench::openlistingbook(folder.path(), args, QDate(2025, 6, 16)))
        return 1;
    SharedState &s = state();
    const View view = listings::defaultview();
    const int runs = 5;

    // Baseline: the fields of the grid's six columns (and the id) of every row of the view, read
    // through SQLite's C interface on a connection of the benchmark's own.
    const bench::BareConnection bareconnection(s.listings_db.path());
    const QString gridread =
        QStringLiteral("SELECT id, first, last, co_first, co_last, listingaddress, listingcity, listingprice, "
                       "datelisted, dateexpires FROM (%1)")
            .arg(view.sql);
    qint64 checksum = 0;
    const double bare = bench::timed(runs, [&] { checksum += bareconnection.select(gridread, view.params); });
    const double bareall = bench::timed(runs, [&] { checksum += bareconnection.select(view.sql, view.params); });

    // The list alone: keys in view order.
    const double keysonly = bench::timed(runs, [&] { s.listings_rs.open(s.listings_db, view); });

    // The window's memory: its first load, with the list and grid of every row.
    s.listings_rs.clear();
    const long before = bench::rsskb();
    s.listings_firstload = true;
    form<listings>();
    const long after = bench::rsskb();

    // The window's load: the list and the grid in one pass, on a fresh window each time.
    const double load = bench::timed(runs, [&] {
        unloadform<listings>();
        s.listings_firstload = true;
        form<listings>();
    });
    listings &w = form<listings>();
    const int gridrows = w.grid().rows() - 1;

    // The grid rebuilt from the list as other windows ask for it (cleargrid, creategrid).
    const double rebuild = bench::timed(runs, [&] {
        w.cleargrid();
        w.creategrid();
    });

    // Every cell's text, as a printout of the list reads them (cells are made when asked).
    const double alltexts = bench::timed(runs, [&] {
        for (int row = 1; row <= gridrows; ++row) {
            for (int col = 0; col < w.grid().cols(); ++col)
                checksum += w.grid().textmatrix(row, col).size();
        }
    });

    // Record mode: the first row, and the last (the click scans the list from its first record).
    const double openfirst = bench::timed(runs, [&] {
        w.showgridbuttons();
        w.grid().clickrow(1);
    });
    const double openlast = bench::timed(runs, [&] {
        w.showgridbuttons();
        w.grid().clickrow(gridrows);
    });
    const double navigate = bench::timed(runs, [&] { w.navigate(RecordWindow::Move::Previous); });

    std::printf("listings: %d rows (grid %d), checksum %lld\n", rows, gridrows, static_cast<long long>(checksum));
    std::printf("  bare read of the grid's fields      %9.1f ms   1.00x\n", bare);
    std::printf("  bare read of every column           %9.1f ms   %.2fx\n", bareall, bareall / bare);
    std::printf("  list of keys only                   %9.1f ms   %.2fx\n", keysonly, keysonly / bare);
    std::printf("  window load (query, list, grid)     %9.1f ms   %.2fx\n", load, load / bare);
    std::printf("  cleargrid + creategrid              %9.1f ms   %.2fx\n", rebuild, rebuild / bare);
    std::printf("  every cell's text (textmatrix)      %9.1f ms   %.2fx\n", alltexts, alltexts / bare);
    std::printf("  open first row in record mode       %9.3f ms   %.4fx\n", openfirst, openfirst / bare);
    std::printf("  open last row in record mode        %9.3f ms   %.4fx\n", openlast, openlast / bare);
    std::printf("  navigate (save, move, show)         %9.3f ms   %.4fx\n", navigate, navigate / bare);
    std::printf("  memory of the loaded window         %9.1f MB (resident, after minus before)\n",
                (after - before) / 1024.0);
    std::printf("  process resident                    %9.1f MB\n", after / 1024.0);
    endstate();
    return 0;
}
