// The sold window's totals and averages on a large book of sales: the count and the sums of the four
// amounts of a view read on their own (as the window does when its grid's read did not reach the end
// of the view), against the fastest bare COUNT and four TOTAL of the same rows, in interleaved rounds.
// Then the window's first load and its All view (grid and totals, painted), against the faster of the
// bare read of the grid's rows followed by the same bare sums, and the bare read of the grid's rows
// with the money columns, summed as they are read.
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

void measure(const char *what, const QString &file, const std::vector<QStringList> &bare, const QString &name,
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

    // The five figures the window reads: Total Sold and the four sums.
    const QString sums = QStringLiteral("SELECT COUNT(*), TOTAL(sellingprice), TOTAL(commission), TOTAL(expenses), "
                                        "TOTAL(netcommission) FROM \"table\" ");
    const QString everysale = QStringLiteral("WHERE datesold > '1800-01-01'");
    const QString thisyear = QStringLiteral("WHERE datesold >= '2025-01-01'");
    const View all = soldviews::dateview(DatePeriod::All, today);
    measure(
        "count and sums of every sale (the All view)", file, {{sums + everysale}},
        QStringLiteral("the window's count and sums"),
        [&] { checksum += qint64(saletotals(s.sold_db, all).value_or(SaleTotals()).sales); }, {}, rounds, 1.5);
    const View year = soldviews::defaultview(today);
    measure(
        "count and sums of this year's sales (the first load's view)", file, {{sums + thisyear}},
        QStringLiteral("the window's count and sums"),
        [&] { checksum += qint64(saletotals(s.sold_db, year).value_or(SaleTotals()).sales); }, {}, rounds, 1.5);

    // The window whole, shown with its grid painted and its totals, against the faster of the bare read
    // of the grid's columns and then the bare sums, and the bare read of the grid's columns with the
    // money columns summed in one pass.
    auto unload = [] {
        if (sold *w = loadedform<sold>())
            w->unload(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const QString cells = QStringLiteral("SELECT id, first, last, co_first, co_last, soldaddress, soldcity, "
                                         "sellingprice, datesold, agency0, agency1, agency2");
    const QString grid = cells + QStringLiteral(" FROM \"table\" ");
    const QString withmoney = cells + QStringLiteral(", commission, expenses, netcommission FROM \"table\" ");
    const QString order = QStringLiteral(" ORDER BY datesold, last, first");
    measure(
        "the window's first load (this year's sales)", file,
        {{grid + thisyear + order, sums + thisyear}, {withmoney + thisyear + order}},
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
        rounds, 1.5);
    measure(
        "the window's All view", file, {{grid + everysale + order, sums + everysale}, {withmoney + everysale + order}},
        QStringLiteral("All view, painted with its totals"),
        [&] {
            sold &w = form<sold>();
            w.findChild<QAction *>(QStringLiteral("m_allcustomers"))->trigger();
            bench::painted(w);
            checksum += w.findChild<QLabel *>(QStringLiteral("ttsales"))->text().size();
        },
        {}, rounds, 1.5);
    std::printf("checksum %lld, All view total sales %s\n", checksum,
                qPrintable(form<sold>().findChild<QLabel *>(QStringLiteral("ttsales"))->text()));
    endstate();
    return 0;
}
