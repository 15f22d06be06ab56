// The sold window's totals and averages on a large book of sales: the sums of the four amounts of a
// view, against the fastest bare SUM and AVG of the same rows, in interleaved rounds. For scale, the
// window's first load and its All view (grid and totals) are timed the same way.
//
//   bench_soldtotals [rows] [program data folder]

#include "bench/benchsupport.h"
#include "core/storage/sharedstate.h"
#include "sold/salesstore.h"
#include "sold/sold.h"
#include "sold/soldviews.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using namespace keldo;

namespace {

long long checksum = 0;

void measure(const char *what, const QString &file, const QString &bare, const QString &name,
             const std::function<void()> &ours, const std::function<void()> &setup, int rounds, double target)
{
    bench::report(QString::fromLatin1(what),
                  bench::againstbare(file, bare, {}, {{name, ours, setup, target}}, &checksum, rounds));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments args = bench::arguments(argc, argv);
    const QDate today = bench::fixtoday();
    const int rounds = 7;
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/data/sold.mdb");
    if (!bench::openfilledfolder(folder.path(), args, QStringLiteral("sold.mdb"),
                                 [&](const QString &path) { return bench::fillsold(path, args.rows, today); }))
        return 1;
    SharedState &s = state();
    std::printf("sold totals: %d sales\n", args.rows);

    const QString sums = QStringLiteral(
        "SELECT COUNT(*), SUM(sellingprice), SUM(commission), SUM(expenses), SUM(netcommission), AVG(sellingprice), "
        "AVG(commission), AVG(expenses), AVG(netcommission) FROM \"table\" ");
    const View all = soldviews::dateview(DatePeriod::All, today);
    measure(
        "totals and averages of every sale (the All view)", file, sums + "WHERE datesold > '1800-01-01'",
        QStringLiteral("the window's totals and averages"),
        [&] { checksum += qint64(saletotals(s.sold_db, all).value_or(SaleTotals()).sales); }, {}, rounds, 1.5);
    const View year = soldviews::defaultview(today);
    measure(
        "totals and averages of this year's sales (the first load's view)", file,
        sums + "WHERE datesold >= '2025-01-01'", QStringLiteral("the window's totals and averages"),
        [&] { checksum += qint64(saletotals(s.sold_db, year).value_or(SaleTotals()).sales); }, {}, rounds, 1.5);

    // For scale: the window whole, shown with its grid painted and its totals, against the bare read
    // of the grid's columns.
    auto unload = [] {
        if (sold *w = loadedform<sold>())
            w->unload(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const QString grid = QStringLiteral("SELECT id, first, last, co_first, co_last, soldaddress, soldcity, "
                                        "sellingprice, datesold, agency0, agency1, agency2 FROM \"table\" ");
    measure(
        "the window's first load (this year's sales)", file,
        grid + "WHERE datesold >= '2025-01-01' ORDER BY datesold, last, first",
        QStringLiteral("first load, painted with its totals"),
        [&] {
            sold &w = form<sold>();
            bench::painted(w);
            checksum += w.findChild<QLabel *>(QStringLiteral("ttsales"))->text().size();
        },
        [&] {
            unload();
            s.sold_firstload = true;
        },
        rounds, 0);
    measure(
        "the window's All view", file, grid + "WHERE datesold > '1800-01-01' ORDER BY datesold, last, first",
        QStringLiteral("All view, painted with its totals"),
        [&] {
            sold &w = form<sold>();
            w.findChild<QAction *>(QStringLiteral("m_allcustomers"))->trigger();
            bench::painted(w);
            checksum += w.findChild<QLabel *>(QStringLiteral("ttsales"))->text().size();
        },
        {}, rounds, 0);
    std::printf("checksum %lld, All view total sales %s\n", checksum,
                qPrintable(form<sold>().findChild<QLabel *>(QStringLiteral("ttsales"))->text()));
    endstate();
    return 0;
}
