// Import Listings on a large file: reading and checking the rows, and storing them under new ids in
// one transaction, against bare INSERTs of the same values in one transaction in the same run.
//
//   bench_import [rows] [program data folder]

#include "bench/benchsupport.h"
#include "core/recordwindow/importrecords.h"
#include "core/storage/database.h"
#include "core/storage/recordimport.h"
#include "core/storage/sharedstate.h"
#include "listings/listings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace keldo;

namespace {

constexpr int bookrows = 1000; // the listings already there

QByteArray csvfile(int rows)
{
    QByteArray text = "first,last,address,city,state,zip,homephone,email,listingaddress,listingcity,listingstate,"
                      "listingzip,squarefeet,bedrooms,listingprice,commission,datelisted,dateexpires,notes,"
                      "includeinprinting\r\n";
    for (int i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "Ann" + n + ",\"Smith, Jr.\",12 Oak St,Springfield,IL,62701,217-555-0100,ann" + n + "@example.com,\""
                + n + " Elm Rd\",Springfield,IL,62702,2400,3,\"$" + QByteArray::number(100000 + i) + "\",6.5,"
                + QByteArray::number(1 + i % 12) + "/" + QByteArray::number(1 + i % 28)
                + "/2024,2025-06-30,\"Called twice\r\nwants a yard\",yes\r\n";
    }
    return text;
}

// The same values through SQLite's C interface: one prepared INSERT, one transaction.
void bareinsert(const QString &file, const QVector<QVariantMap> &records, int firstid)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QStringList fields = records.first().keys();
    QStringList names, marks;
    for (const QString &field : fields) {
        names << quotedname(field);
        marks << QStringLiteral("?");
    }
    const QByteArray sql =
        QStringLiteral("INSERT INTO \"table\" (id,%1) VALUES (?,%2)").arg(names.join(u','), marks.join(u',')).toUtf8();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
    for (qsizetype r = 0; r < records.size(); ++r) {
        sqlite3_bind_int64(insert, 1, firstid + r);
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = records[r].value(fields[c]);
            if (!v.isValid() || v.isNull()) {
                sqlite3_bind_null(insert, c + 2);
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(insert, c + 2, v.toDouble());
            } else if (v.typeId() == QMetaType::Int) {
                sqlite3_bind_int(insert, c + 2, v.toInt());
            } else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(insert, c + 2, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The median of runs, each after its own untimed preparation.
double median(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Arguments args = bench::arguments(argc, argv);
    const int rows = argc > 1 ? args.rows : 10000;
    args.rows = bookrows;
    QTemporaryDir folder;
    if (!bench::openlistingbook(folder.path(), args, QDate(2025, 6, 16)))
        return 1;
    const QString file = state().listings_db.path();
    const bench::BareConnection bare(file);
    const QByteArray content = csvfile(rows);
    const ImportRules rules = importrules(listings::listingsetup());
    const RecordStore store(customerkind::listing);
    const int runs = 5;
    auto dropimported = [&] { bare.exec(QStringLiteral("DELETE FROM \"table\" WHERE id > %1").arg(bookrows)); };

    RecordImport import;
    QString error;
    const double read = median(
        runs, [] {},
        [&] {
            if (import.read(content, rules, &error) != RecordImport::Outcome::done)
                std::fprintf(stderr, "read: %s\n", qPrintable(error));
        });
    const double stored = median(runs, dropimported, [&] {
        if (import.store(store, &error) != RecordImport::Outcome::done)
            std::fprintf(stderr, "store: %s\n", qPrintable(error));
    });
    const double baseline = median(runs, dropimported, [&] { bareinsert(file, import.records(), 1000000); });
    dropimported();

    std::printf("import: %d rows (%.1f MB file) into a book of %d listings\n", rows, content.size() / 1048576.0,
                bookrows);
    std::printf("  bare INSERTs in one transaction     %9.1f ms   1.00x\n", baseline);
    std::printf("  store (new ids, one transaction)    %9.1f ms   %.2fx\n", stored, stored / baseline);
    std::printf("  read and check the file             %9.1f ms   %.2fx\n", read, read / baseline);
    std::printf("  whole import                        %9.1f ms   %.2fx\n", read + stored, (read + stored) / baseline);
    endstate();
    return 0;
}
