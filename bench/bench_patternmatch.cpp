// The search boxes' pattern matcher on a large book of business: the quick search as the window
// opens it, against SQLite's built-in LIKE running the same selection on a bare connection of this
// benchmark's own, for short and 1,000-character typed texts, on short names and on names of
// 1,000 characters.
//
//   bench_patternmatch [rows] [program data folder]

#include "bench/benchsupport.h"
#include "core/storage/sharedstate.h"
#include "listings/listingviews.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace keldo;

namespace {

struct Search {
    QString what;
    QString name, city;         // as typed
    QString likename, likecity; // the same selection for LIKE
};

QString repeated(const QString &start, int length)
{
    QString text = start;
    while (text.size() < length)
        text += QStringLiteral("xy");
    return text.left(length);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const bench::Arguments args = bench::arguments(argc, argv);
    const QDate today(2025, 6, 16);
    QTemporaryDir folder;
    if (!bench::openlistingbook(folder.path(), args, today))
        return 1;
    SharedState &s = state();
    const int runs = 7;

    // The bare connection: the same file, nothing of ours registered on it.
    const QString barename = QStringLiteral("bench-bare");
    QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), barename);
    bare.setDatabaseName(s.listings_db.path());
    if (!bare.open()) {
        std::fprintf(stderr, "the bare connection does not open\n");
        return 1;
    }
    qint64 checksum = 0;
    auto likesearch = [&](const Search &search) {
        QSqlQuery query(bare);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT id FROM \"table\" WHERE (last LIKE ? OR co_last LIKE ?) AND city LIKE ? "
                                     "ORDER BY last, first"));
        query.addBindValue(search.likename);
        query.addBindValue(search.likename);
        query.addBindValue(search.likecity);
        query.exec();
        while (query.next())
            checksum += query.value(0).toLongLong();
    };
    auto oursearch = [&](const Search &search) {
        s.listings_rs.open(s.listings_db, listingviews::quicksearch(search.name, search.city));
        checksum += s.listings_rs.count();
    };

    const QString longtyped = repeated(QStringLiteral("Smith"), 1000);
    const QString longmiss = repeated(QStringLiteral("Zed"), 1000);
    const std::vector<Search> searches{
        {"\"smi\", \"field\"", "smi", "field", "%smi%", "%field%"},
        {"\"sm*h\", \"*field\"", "sm*h", "*field", "%sm%h%", "%%field%"},
        {"both boxes empty", "", "", "%%", "%%"},
        {"1,000 characters, starting as names do", longtyped, "", '%' + longtyped + '%', "%%"},
        {"1,000 characters, matching nothing", longmiss, "", '%' + longmiss + '%', "%%"},
    };

    struct Row {
        QString what;
        double ours, like;
    };
    std::vector<Row> table;
    auto measure = [&](const QString &names) {
        for (const Search &search : searches) {
            const double like = bench::timed(runs, [&] { likesearch(search); });
            const double ours = bench::timed(runs, [&] { oursearch(search); });
            table.push_back({names + search.what, ours, like});
        }
    };
    measure(QStringLiteral("names: "));
    // Every seller's and co-seller's last name made 1,000 characters long, starting as before.
    QSqlQuery(bare).exec(QStringLiteral("UPDATE \"table\" SET last = substr(last || replace(hex(zeroblob(500)), '0', "
                                        "'x'), 1, 1000), co_last = substr(co_last || replace(hex(zeroblob(500)), '0', "
                                        "'y'), 1, 1000)"));
    measure(QStringLiteral("long names: "));

    std::printf("quick search: %d listings, checksum %lld\n", args.rows, static_cast<long long>(checksum));
    std::printf("  %-58s %9s %9s %7s\n", "", "ours ms", "LIKE ms", "ratio");
    for (const Row &row : table)
        std::printf("  %-58s %9.1f %9.1f %6.2fx\n", qPrintable(row.what), row.ours, row.like, row.ours / row.like);
    bare.close();
    bare = QSqlDatabase();
    QSqlDatabase::removeDatabase(barename);
    endstate();
    return 0;
}
