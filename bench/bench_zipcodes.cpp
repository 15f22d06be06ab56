// The city look-up on the shipped zip-code table, against the same question put to the same file by
// one bare statement through SQLite's C API on a connection of the benchmark's own.
//
//   bench_zipcodes [unused] [program data folder]

#include "bench/benchsupport.h"
#include "core/storage/sharedstate.h"
#include "core/ui/zipcode.h"
#include "office/security.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace keldo;

namespace {

// The look-up as one statement: the first row whose city begins with the text, in the table's
// order. Built-in LIKE, which ignores case for ASCII letters only.
qint64 barelookup(sqlite3 *db, const QByteArray &prefix, int limit = 1)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid, z_city, z_state, z_zip FROM \"table\" WHERE z_city LIKE ? ESCAPE '\\' "
                       "ORDER BY rowid LIMIT ?",
                       -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, prefix.constData(), int(prefix.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, limit);
    qint64 found = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        found += sqlite3_column_bytes(statement, 1) > 0 ? 1 : 0;
    sqlite3_finalize(statement);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments args = bench::arguments(argc, argv);
    QTemporaryDir folder;
    bench::copydata(args.shipped, folder.path() + QStringLiteral("/data"));
    beginstate().programfolder = folder.path();
    QString error;
    if (!opendatabases(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    sqlite3 *bare = nullptr;
    if (sqlite3_open_v2(qPrintable(folder.path() + QStringLiteral("/data/zipcodes.mdb")), &bare, SQLITE_OPEN_READONLY,
                        nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the zip codes\n");
        return 1;
    }
    const qint64 rows = barelookup(bare, "%", -1);
    std::printf("zip-code look-up: %lld rows\n", static_cast<long long>(rows));
    std::printf("  %-34s %10s %10s %8s\n", "typed", "ours ms", "bare ms", "ratio");
    const int runs = 21;
    qint64 checksum = 0;
    for (const char *typed : {"Kalamazoo", "spring", "s", "Xanadu", ""}) {
        const QByteArray prefix = QByteArray(typed) + '%';
        const double b = bench::timed(runs, [&] { checksum += barelookup(bare, prefix); });
        const double o = bench::timed(runs, [&] { checksum += lookupcity(QString::fromLatin1(typed)) ? 1 : 0; });
        const QString what = QStringLiteral("\"%1\"").arg(QLatin1String(typed));
        std::printf("  %-34s %10.3f %10.3f %7.2fx\n", qPrintable(what), o, b, o / b);
    }
    std::printf("checksum %lld\n", static_cast<long long>(checksum));
    sqlite3_close(bare);
    endstate();
    return 0;
}
