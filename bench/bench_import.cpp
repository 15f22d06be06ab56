// Import Listings on a large file: reading and checking the rows, and storing them under new ids in
// one transaction, against bare INSERTs of the same rows in one transaction, in interleaved rounds;
// and the import's peak memory above the program's own before it.
//
//   bench_import [rows] [program data folder]

#include "bench/benchsupport.h"
#include "core/recordwindow/importrecords.h"
#include "core/storage/database.h"
#include "core/storage/recordimport.h"
#include "core/storage/sharedstate.h"
#include "listings/listings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

using namespace keldo;

namespace {

constexpr int bookrows = 1000;             // the listings already there
constexpr long memorytargetkb = 300 << 10; // the most an import may hold above the program's own

// Row i's values that differ from row to row; the others are those of row 0.
QString firstname(int i)
{
    return QStringLiteral("Ann%1").arg(i);
}
QString listingaddress(int i)
{
    return QStringLiteral("%1 Elm Rd").arg(i);
}
double listingprice(int i)
{
    return 100000 + i;
}
QDate datelisted(int i)
{
    return QDate(2024, 1 + i % 12, 1 + i % 28);
}

// A spreadsheet's list of listings, about 48 bytes a row, so that a million rows stay within what
// the import reads (64 MB): a quoted value, a price with its dollar sign, a month-first date.
QByteArray csvfile(int rows)
{
    QByteArray text = "first,last,listingaddress,listingprice,datelisted\r\n";
    text.reserve(qsizetype(rows) * 50 + 64);
    for (int i = 0; i < rows; ++i) {
        const QDate listed = datelisted(i);
        text += firstname(i).toUtf8() + ",Lee,\"" + listingaddress(i).toUtf8() + "\",$"
                + QByteArray::number(listingprice(i), 'f', 0) + ","
                + QStringLiteral("%1/%2/%3\r\n").arg(listed.month()).arg(listed.day()).arg(listed.year()).toUtf8();
    }
    return text;
}

// The same rows through SQLite's C interface: one prepared INSERT, one transaction, the values of
// row 0 as the import takes them and those that differ made for each row.
class BareInsert {
public:
    BareInsert(const QString &file, const QVariantMap &row0, int rows) : file_(file), rows_(rows)
    {
        QStringList names, marks;
        for (auto it = row0.cbegin(); it != row0.cend(); ++it) {
            if (it.key() == QLatin1String("id"))
                continue;
            names << quotedname(it.key());
            marks << QStringLiteral("?");
            columns_.push_back(columnof(it.key(), it.value()));
        }
        sql_ = QStringLiteral("INSERT INTO \"table\" (id,%1) VALUES (?,%2)")
                   .arg(names.join(u','), marks.join(u','))
                   .toUtf8();
    }

    void run(int firstid) const
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file_).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        bench::sqlexec(db, "BEGIN");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, sql_.constData(), -1, &insert, nullptr);
        for (int r = 0; r < rows_; ++r) {
            bench::RowBinder bind(insert);
            bind.integer(firstid + r);
            for (const Column &column : columns_)
                column.bind(bind, r);
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        bench::sqlexec(db, "COMMIT");
        sqlite3_close(db);
    }

private:
    struct Column {
        enum Kind { first, listingaddress, listingprice, datelisted, null, real, integer, text } kind;
        QByteArray bytes;
        double number = 0;

        void bind(bench::RowBinder &bind, int r) const
        {
            switch (kind) {
            case first:
                return bind.text(firstname(r).toUtf8());
            case listingaddress:
                return bind.text(::listingaddress(r).toUtf8());
            case listingprice:
                return bind.real(::listingprice(r));
            case datelisted:
                return bind.text(::datelisted(r).toString(Qt::ISODate).toUtf8());
            case null:
                return bind.null();
            case real:
                return bind.real(number);
            case integer:
                return bind.integer(static_cast<long long>(number));
            case text:
                return bind.text(bytes);
            }
        }
    };

    static Column columnof(const QString &field, const QVariant &value)
    {
        static const QStringList varying{QStringLiteral("first"), QStringLiteral("listingaddress"),
                                         QStringLiteral("listingprice"), QStringLiteral("datelisted")};
        if (varying.contains(field))
            return {static_cast<Column::Kind>(varying.indexOf(field)), {}, 0};
        if (value.isNull())
            return {Column::null, {}, 0};
        if (value.typeId() == QMetaType::Double)
            return {Column::real, {}, value.toDouble()};
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            return {Column::integer, {}, value.toDouble()};
        return {Column::text, value.toString().toUtf8(), 0};
    }

    QString file_;
    int rows_;
    QByteArray sql_;
    std::vector<Column> columns_;
};

// The kernel's peak of resident memory starts again from what the process holds now; false where
// it cannot.
bool resetpeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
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
    const ImportRules rules = importrules(listings::listingsetup());
    const RecordStore store(customerkind::listing);
    auto dropimported = [&] { bare.exec(QStringLiteral("DELETE FROM \"table\" WHERE id > %1").arg(bookrows)); };
    QString error;
    const QString csv = folder.filePath(QStringLiteral("listings.csv"));
    auto importall = [&](RecordImport &import) {
        if (import.readfile(csv, rules, &error) != RecordImport::Outcome::done
            || import.store(store, &error) != RecordImport::Outcome::done)
            std::fprintf(stderr, "import: %s\n", qPrintable(error));
    };

    // The file, and the values the import stores for its first row, which the bare insert starts each
    // row from.
    QVariantMap row0;
    {
        const QByteArray content = csvfile(rows);
        QFile out(csv);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return 1;
        std::printf("import: %d rows (%.1f MB file) into a book of %d listings\n", rows, content.size() / 1048576.0,
                    bookrows);
        std::fflush(stdout);
        RecordImport first;
        first.read(content.left(content.indexOf("\r\n", content.indexOf("\r\n") + 2) + 2), rules, &error);
        first.eachbatch(
            [&](QVector<ImportRow> &batch) {
                row0 = batch.first().values;
                return RecordImport::Outcome::stopped;
            },
            &error);
    }

    // Memory first, before the rounds leave anything behind: the program before the import, the
    // file not yet read, is the baseline.
    {
        const bool reset = resetpeak();
        const long before = reset ? bench::rsskb() : bench::peakrsskb();
        RecordImport import;
        importall(import);
        const long above = bench::peakrsskb() - before;
        std::printf("  peak memory above the program's own: %.1f MB (target at most %ld MB: %s)%s\n", above / 1024.0,
                    memorytargetkb >> 10, above <= memorytargetkb ? "met" : "MISSED",
                    reset ? "" : " [peak not resettable: above the highest peak so far]");
        std::fflush(stdout);
        dropimported();
    }

    const BareInsert bareinsert(file, row0, rows);

    // The bare rows and the imported rows must be the same rows, ids aside.
    QStringList columns;
    for (const QString &field : row0.keys())
        columns << quotedname(field);
    const QString allbutid =
        QStringLiteral("SELECT %1 FROM \"table\" WHERE id > %2").arg(columns.join(u',')).arg(bookrows);
    {
        RecordImport import;
        importall(import);
        const long long imported = bare.select(allbutid);
        dropimported();
        bareinsert.run(1000000);
        const long long inserted = bare.select(allbutid);
        dropimported();
        if (imported != inserted) {
            std::fprintf(stderr, "the bare insert's rows are not the import's\n");
            return 1;
        }
    }

    RecordImport import;
    const std::vector<bench::Timing> timings = bench::interleave({
        {QStringLiteral("bare INSERTs of the same rows, one transaction"), [&] { bareinsert.run(1000000); },
         dropimported},
        {QStringLiteral("import: read and check, then store"), [&] { importall(import); }, dropimported},
        {QStringLiteral("  read and check the file"), [&] { import.readfile(csv, rules, &error); }},
    });
    bench::report(QStringLiteral("Import Listings, %1 rows").arg(rows), timings);
    dropimported();
    endstate();
    return 0;
}
