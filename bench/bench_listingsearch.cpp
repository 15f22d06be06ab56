// The listing views on a large book of business: the quick search and each flag pass, against the
// same work done by one bare SQL statement in the same run.
//
//   bench_listingsearch [rows] [program data folder]

#include "core/clock.h"
#include "core/recordwindow/flagpass.h"
#include "core/security.h"
#include "core/sharedstate.h"
#include "listings/listings.h"
#include "listings/listingviews.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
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

// Listings spread over ten years, a third with a co-seller; birthdays over the whole year, next
// contacts and expiries around today.
void fill(const QString &file, int rows, const QDate &today)
{
    const QString name = QStringLiteral("bench-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO \"table\" (id, first, last, co_first, co_last, address, "
                                      "city, state, zip, homephone, "
                                      "listingaddress, listingcity, listingprice, datelisted, dateexpires, "
                                      "datelastcontact, datenextcontact, "
                                      "birthday, co_birthday, includeinprinting, Flag) VALUES "
                                      "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        const QStringList firsts{"Ann", "Bob", "Carla", "Dmitri", "Eve", "Frank", "Grace", "Hiro"};
        const QStringList lasts{"Smith",  "Jones", "Okafor",    "Lindqvist", "Brown",  "Garcia",
                                "Nguyen", "Adams", "Goldsmith", "O'Brien",   "Kaplee", "Smithers"};
        const QStringList cities{"Springfield", "Fairfield", "Riverside", "Lakewood", "Greenville"};
        const QDate start(2015, 1, 1);
        for (int i = 1; i <= rows; ++i) {
            const QDate listed = start.addDays(i % 3650);
            const bool couple = i % 3 == 0;
            auto maybe = [](bool has, const QDate &date) {
                return has ? QVariant(date.toString(Qt::ISODate)) : QVariant();
            };
            insert.addBindValue(i);
            insert.addBindValue(firsts[i % firsts.size()]);
            insert.addBindValue(lasts[(i / 8) % lasts.size()]);
            insert.addBindValue(couple ? firsts[(i + 3) % firsts.size()] : QString(""));
            insert.addBindValue(couple ? lasts[(i / 7) % lasts.size()] : QString(""));
            insert.addBindValue(QStringLiteral("%1 Seller Road").arg(i));
            insert.addBindValue(cities[i % cities.size()]);
            insert.addBindValue(QStringLiteral("MI"));
            insert.addBindValue(QStringLiteral("49503"));
            insert.addBindValue(QStringLiteral("(555) 01%1").arg(i % 100, 2, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("%1 Elm Street").arg(i * 7 % 9000));
            insert.addBindValue(cities[(i / 5) % cities.size()]);
            insert.addBindValue(static_cast<double>(90000 + (i * 37) % 400000));
            insert.addBindValue(listed.toString(Qt::ISODate));
            insert.addBindValue(maybe(i % 2 == 0, today.addDays(i % 400 - 200)));
            insert.addBindValue(listed.toString(Qt::ISODate));
            insert.addBindValue(maybe(i % 4 == 0, today.addDays(i % 120 - 60)));
            insert.addBindValue(maybe(i % 5 != 0, QDate(1950 + i % 50, 1, 1).addDays(i % 366)));
            insert.addBindValue(maybe(couple, QDate(1952 + i % 50, 1, 1).addDays((i * 13) % 366)));
            insert.addBindValue(1);
            insert.addBindValue(i % 50 == 0 ? 100 : 0);
            insert.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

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
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString shipped = argc > 2
                                ? QString::fromLocal8Bit(argv[2])
                                : QCoreApplication::applicationDirPath() + QStringLiteral("/../program/data");
    const QDate today(2025, 6, 16);
    clock::setfixed(QDateTime(today, QTime(9, 0)));

    QTemporaryDir folder;
    copydata(shipped, folder.filePath(QStringLiteral("data")));
    fill(folder.filePath(QStringLiteral("data/listings.mdb")), rows, today);

    SharedState &s = beginstate();
    s.programfolder = folder.path();
    QString error;
    if (!opendatabases(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    s.prefs.p_customer = QStringLiteral("5");
    s.prefs.p_expire = QStringLiteral("30");
    const int runs = 7;
    std::vector<Row> table;
    qint64 checksum = 0;

    // One bare statement, its rows stepped through (keys, or every column for the window's grid).
    auto bareselect = [&](const QString &sql, bool allcolumns) {
        QSqlQuery query(s.listings_db.handle());
        query.setForwardOnly(true);
        query.exec(sql);
        const int columns = allcolumns ? query.record().count() : 1;
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                checksum += query.value(c).toString().size();
        }
    };
    auto bareexec = [&](const QString &sql) {
        QSqlQuery query(s.listings_db.handle());
        if (!query.exec(sql))
            std::fprintf(stderr, "bare statement failed\n");
    };

    // Quick search: the view with its bound, escaped patterns, opened as the list.
    struct Search {
        const char *name, *city, *what;
    };
    for (const Search &search : {Search{"smi", "field", "quick search \"smi\", \"field\""},
                                 Search{"", "", "quick search, both boxes empty"}}) {
        const QString where = QStringLiteral("(last LIKE '%%1%' OR co_last LIKE '%%1%') AND city LIKE '%%2%'")
                                  .arg(QString::fromLatin1(search.name), QString::fromLatin1(search.city));
        const QString bare =
            QStringLiteral("SELECT id FROM \"table\" WHERE %1 ORDER BY last, first").arg(where);
        const double b = timed(runs, [&] { bareselect(bare, false); });
        const double o = timed(runs, [&] {
            s.listings_rs.open(s.listings_db, listingviews::quicksearch(QString::fromLatin1(search.name),
                                                                        QString::fromLatin1(search.city)));
        });
        table.push_back({search.what, o, b});

        // The window's search: the same, plus every grid row, against a bare read of every column.
        listings &window = form<listings>();
        window.findChild<QLineEdit *>(QStringLiteral("sname"))->setText(QString::fromLatin1(search.name));
        window.findChild<QLineEdit *>(QStringLiteral("scity"))->setText(QString::fromLatin1(search.city));
        const QString bareall =
            QStringLiteral("SELECT * FROM \"table\" WHERE %1 ORDER BY last, first").arg(where);
        const double ball = timed(runs, [&] { bareselect(bareall, true); });
        const double oall = timed(runs, [&] { window.quicksearch(); });
        table.push_back({"  in the window, with the grid", oall, ball});
    }

    // Flag passes: the marks, against one UPDATE that computes every record's mark and writes the
    // records whose mark changes.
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
        const QString bare =
            QStringLiteral("UPDATE \"table\" SET Flag = %1 WHERE Flag IS NOT (%1)").arg(pass.mark);
        // Each timed run starts from the marks another pass left, as in use.
        const FlagPass other =
            pass.settings == &listingviews::birthdays ? listingviews::expiring() : listingviews::birthdays();
        std::vector<double> bares, ours;
        for (int i = 0; i < runs; ++i) {
            runflagpass(s.listings_db, other, today);
            QElapsedTimer t;
            t.start();
            bareexec(bare);
            bares.push_back(t.nsecsElapsed() / 1e6);
            runflagpass(s.listings_db, other, today);
            t.restart();
            marked = runflagpass(s.listings_db, pass.settings(), today).marked;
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
