// The listing window on a large book of business: opening its default view (query, list of keys,
// grid rows) and moving to record mode, against a bare SQL read of the same rows in the same run.
//
//   bench_listings [rows] [program data folder]

#include "core/security.h"
#include "core/sharedstate.h"
#include "listings/listings.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace keldo;

namespace {

long rsskb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// The median of a few runs, in milliseconds.
double timed(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void copydata(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QFileInfo(source).fileName();
        QFile::copy(source, target);
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

void fill(const QString &file, int rows)
{
    const QString name = QStringLiteral("bench-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO \"table\" (id, first, last, co_first, co_last, address, city, state, zip, homephone, "
            "listingaddress, listingcity, listingstate, listingzip, construction, squarefeet, bedrooms, "
            "bathrooms, listingprice, commission, datelisted, dateexpires, datelastcontact, contacthistory, "
            "notes, includeinprinting, Flag) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        const QStringList firsts{"Ann", "Bob", "Carla", "Dmitri", "Eve", "Frank", "Grace", "Hiro"};
        const QStringList lasts{"Smith", "Jones", "Okafor", "Lindqvist", "Brown", "Garcia", "Nguyen", "Adams"};
        const QStringList cities{"Springfield", "Fairfield", "Riverside", "Lakewood", "Greenville"};
        const QDate start(2015, 1, 1);
        for (int i = 1; i <= rows; ++i) {
            const QDate listed = start.addDays(i % 3650);
            const bool couple = i % 3 == 0;
            insert.addBindValue(i);
            insert.addBindValue(firsts[i % firsts.size()]);
            insert.addBindValue(lasts[(i / 8) % lasts.size()]);
            insert.addBindValue(couple ? firsts[(i + 3) % firsts.size()] : QString(""));
            insert.addBindValue(couple ? lasts[(i / 8) % lasts.size()] : QString(""));
            insert.addBindValue(QStringLiteral("%1 Seller Road").arg(i));
            insert.addBindValue(cities[i % cities.size()]);
            insert.addBindValue(QStringLiteral("MI"));
            insert.addBindValue(QStringLiteral("4%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("(555) 01%1").arg(i % 100, 2, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("%1 Elm Street").arg(i * 7 % 9000));
            insert.addBindValue(cities[(i / 5) % cities.size()]);
            insert.addBindValue(QStringLiteral("MI"));
            insert.addBindValue(QStringLiteral("49503"));
            insert.addBindValue(QStringLiteral("Brick & Frame"));
            insert.addBindValue(QString::number(1200 + i % 2000));
            insert.addBindValue(QString::number(2 + i % 4));
            insert.addBindValue(QStringLiteral("1.5"));
            insert.addBindValue(static_cast<double>(90000 + (i * 37) % 400000));
            insert.addBindValue(6.0);
            insert.addBindValue(listed.toString(Qt::ISODate));
            insert.addBindValue(listed.addDays(180).toString(Qt::ISODate));
            insert.addBindValue(listed.toString(Qt::ISODate));
            insert.addBindValue(QStringLiteral("1/2/2020: called about the open house\r\n3/4/2020: sent comparables"));
            insert.addBindValue(QStringLiteral("Prefers calls after six."));
            insert.addBindValue(1);
            insert.addBindValue(0);
            insert.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString shipped = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                     : QCoreApplication::applicationDirPath() + QStringLiteral("/../program/data");

    QTemporaryDir folder;
    copydata(shipped, folder.filePath(QStringLiteral("data")));
    fill(folder.filePath(QStringLiteral("data/listings.mdb")), rows);

    SharedState &s = beginstate();
    s.programfolder = folder.path();
    QString error;
    if (!opendatabases(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const View view = listings::defaultview();
    const int runs = 5;

    // Baseline: every column of every row of the view, read by a bare query.
    qint64 checksum = 0;
    const double bare = timed(runs, [&] {
        QSqlQuery query(s.listings_db.handle());
        query.setForwardOnly(true);
        query.exec(view.sql);
        const int columns = query.record().count();
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                checksum += query.value(c).toString().size();
        }
    });

    // The list alone: keys in view order.
    const double keysonly = timed(runs, [&] { s.listings_rs.open(s.listings_db, view); });

    // The window's memory: its first load, with the list and grid of every row.
    s.listings_rs.clear();
    const long before = rsskb();
    s.listings_firstload = true;
    form<listings>();
    const long after = rsskb();

    // The window's load: the list and the grid in one pass, on a fresh window each time.
    const double load = timed(runs, [&] {
        unloadform<listings>();
        s.listings_firstload = true;
        form<listings>();
    });
    listings &w = form<listings>();
    const int gridrows = w.grid().rows() - 1;

    // The grid rebuilt from the list as other windows ask for it (cleargrid, creategrid).
    const double rebuild = timed(runs, [&] {
        w.cleargrid();
        w.creategrid();
    });

    // Record mode: the first row, and the last (the click scans the list from its first record).
    const double openfirst = timed(runs, [&] {
        w.showgridbuttons();
        w.grid().clickrow(1);
    });
    const double openlast = timed(runs, [&] {
        w.showgridbuttons();
        w.grid().clickrow(gridrows);
    });
    const double navigate = timed(runs, [&] { w.navigate(RecordWindow::Move::Previous); });

    std::printf("listings: %d rows (grid %d), checksum %lld\n", rows, gridrows, static_cast<long long>(checksum));
    std::printf("  bare SQL read of the view          %9.1f ms   1.00x\n", bare);
    std::printf("  list of keys only                   %9.1f ms   %.2fx\n", keysonly, keysonly / bare);
    std::printf("  window load (query, list, grid)     %9.1f ms   %.2fx\n", load, load / bare);
    std::printf("  cleargrid + creategrid              %9.1f ms   %.2fx\n", rebuild, rebuild / bare);
    std::printf("  open first row in record mode       %9.3f ms   %.4fx\n", openfirst, openfirst / bare);
    std::printf("  open last row in record mode        %9.3f ms   %.4fx\n", openlast, openlast / bare);
    std::printf("  navigate (save, move, show)         %9.3f ms   %.4fx\n", navigate, navigate / bare);
    std::printf("  memory of the loaded window         %9.1f MB (resident, after minus before)\n",
                (after - before) / 1024.0);
    std::printf("  process resident                    %9.1f MB\n", after / 1024.0);
    endstate();
    return 0;
}
