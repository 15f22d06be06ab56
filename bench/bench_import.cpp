// Import Listings on a large file, from the menu item until the window shows the rows imported,
// against the fastest bare INSERT of the same rows in one transaction, in interleaved rounds; and the
// import's peak memory above the program's own before it.
//
//   bench_import [rows] [program data folder]

#include "bench/benchsupport.h"
#include "core/recordwindow/importrecords.h"
#include "core/storage/database.h"
#include "core/storage/recordimport.h"
#include "core/storage/sharedstate.h"
#include "core/ui/dialogs.h"
#include "listings/listings.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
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

// The same rows as a C program would store them: one INSERT prepared once, the values of every row
// made before the clock starts, bound by place (texts without a copy), those that every row shares
// bound once, one transaction.
class BareInsert {
public:
    // The connection's page cache, as SQLite's pragma takes it (0: SQLite's own default).
    BareInsert(const QString &file, const QStringList &columns, const QVector<QVariant> &row0, int rows)
        : file_(QFile::encodeName(file)), rows_(rows)
    {
        QStringList names, marks;
        for (int place = 0; place < columns.size(); ++place) {
            names << quotedname(columns.at(place));
            marks << QStringLiteral("?");
            const QVariant &value = row0.at(place);
            const int at = place + 2; // after id
            if (columns.at(place) == QLatin1String("first"))
                first_ = at;
            else if (columns.at(place) == QLatin1String("listingaddress"))
                address_ = at;
            else if (columns.at(place) == QLatin1String("listingprice"))
                price_ = at;
            else if (columns.at(place) == QLatin1String("datelisted"))
                date_ = at;
            else
                shared_.push_back(
                    {at, value.typeId() == QMetaType::QString ? value.toString().toUtf8() : QByteArray(), value});
        }
        sql_ = QStringLiteral("INSERT INTO \"table\" (id,%1) VALUES (?,%2)")
                   .arg(names.join(u','), marks.join(u','))
                   .toUtf8();
        for (int i = 0; i < rows; ++i) {
            firsts_.add(firstname(i).toUtf8());
            addresses_.add(listingaddress(i).toUtf8());
            dates_.add(datelisted(i).toString(Qt::ISODate).toUtf8());
            prices_.push_back(listingprice(i));
        }
    }

    void run(int firstid, int cachesize) const
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file_.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (cachesize != 0)
            bench::sqlexec(db, QByteArray("PRAGMA cache_size = " + QByteArray::number(cachesize)).constData());
        bench::sqlexec(db, "BEGIN");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, sql_.constData(), -1, &insert, nullptr);
        for (const Shared &value : shared_)
            value.bind(insert);
        for (int r = 0; r < rows_; ++r) {
            sqlite3_bind_int64(insert, 1, firstid + r);
            firsts_.bind(insert, first_, r);
            addresses_.bind(insert, address_, r);
            sqlite3_bind_double(insert, price_, prices_[r]);
            dates_.bind(insert, date_, r);
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        bench::sqlexec(db, "COMMIT");
        sqlite3_close(db);
    }

private:
    // One column's texts of every row, end to end.
    struct Texts {
        std::string bytes;
        std::vector<size_t> ends{0};
        void add(const QByteArray &text)
        {
            bytes.append(text.constData(), text.size());
            ends.push_back(bytes.size());
        }
        void bind(sqlite3_stmt *insert, int at, int row) const
        {
            sqlite3_bind_text(insert, at, bytes.data() + ends[row], static_cast<int>(ends[row + 1] - ends[row]),
                              SQLITE_STATIC);
        }
    };
    // A value every row shares, bound as the program binds it.
    struct Shared {
        int at;
        QByteArray text;
        QVariant value;
        void bind(sqlite3_stmt *insert) const
        {
            switch (value.typeId()) {
            case QMetaType::QString:
                sqlite3_bind_text(insert, at, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                sqlite3_bind_int64(insert, at, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(insert, at, value.toDouble());
                break;
            default:
                sqlite3_bind_null(insert, at);
            }
        }
    };

    QByteArray file_;
    int rows_;
    QByteArray sql_;
    int first_ = 0, address_ = 0, price_ = 0, date_ = 0;
    std::vector<Shared> shared_;
    Texts firsts_, addresses_, dates_;
    std::vector<double> prices_;
};

// The answers of an agent who imports the file: its path, OK to the count, and the last message kept.
class ImportingAgent : public DialogService {
public:
    explicit ImportingAgent(const QString &path) : path_(path) {}
    QString lastmessage;

    void message(QWidget *, const QString &, const QString &text) override { lastmessage = text; }
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
    bool askyesno(QWidget *, const QString &, const QString &) override { return true; }
    QString openfile(QWidget *, const QString &, const QString &, const QString &) override { return path_; }
    QString savefile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool printdialog(QWidget *, QPrinter *, bool, bool *) override { return false; }

private:
    QString path_;
};

// The kernel's peak of resident memory starts again from what the process holds now; false where
// it cannot.
bool resetpeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The peak of resident memory that work adds to what the process holds before it, in KB.
long peakabove(const std::function<void()> &work, bool *reset)
{
    *reset = resetpeak();
    const long before = *reset ? bench::rsskb() : bench::peakrsskb();
    work();
    return bench::peakrsskb() - before;
}

void printmemory(const char *what, long abovekb, bool reset, bool target)
{
    std::printf("  %s: %.1f MB", what, abovekb / 1024.0);
    if (target)
        std::printf(" (target at most %ld MB: %s)", memorytargetkb >> 10, abovekb <= memorytargetkb ? "met" : "MISSED");
    std::printf("%s\n", reset ? "" : " [peak not resettable: above the highest peak so far]");
    std::fflush(stdout);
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
    QStringList columns;
    QVector<QVariant> row0;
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
        columns = first.columns();
        first.eachrow(
            [&](const ImportRow &row) {
                row0 = row.values;
                return RecordImport::Outcome::stopped;
            },
            &error);
    }

    // The window as the agent has it, with the book's listings, and the agent's answers.
    auto *agent = new ImportingAgent(csv);
    setdialogs(std::unique_ptr<DialogService>(agent));
    listings &window = form<listings>();
    bench::painted(window);
    const QString imported = QStringLiteral("%1 Listings Imported").arg(rows);
    auto importinwindow = [&] {
        agent->lastmessage.clear();
        window.action(QStringLiteral("miport"))->trigger();
        bench::painted(window);
        if (agent->lastmessage != imported || window.grid().rows() != bookrows + rows + 1)
            std::fprintf(stderr, "the window's import: %s, %d rows shown\n", qPrintable(agent->lastmessage),
                         window.grid().rows() - 1);
    };
    auto windowasbefore = [&] {
        dropimported();
        window.showdefaultview();
        bench::painted(window);
    };

    // Memory first, before the rounds leave anything behind: the program before the import, the
    // file not yet read, is the baseline.
    {
        bool reset = false;
        RecordImport import;
        const long importabove = peakabove([&] { importall(import); }, &reset);
        printmemory("peak memory of the import above the program's own", importabove, reset, true);
        windowasbefore();
        const long windowabove = peakabove([&] { importinwindow(); }, &reset);
        printmemory("  through the window, which then shows every listing", windowabove, reset, false);
        windowasbefore();
    }

    const BareInsert bareinsert(file, columns, row0, rows);

    // The bare rows and the imported rows must be the same rows, ids aside.
    QStringList names;
    for (const QString &column : std::as_const(columns))
        names << quotedname(column);
    const QString allbutid =
        QStringLiteral("SELECT %1 FROM \"table\" WHERE id > %2").arg(names.join(u',')).arg(bookrows);
    {
        RecordImport import;
        importall(import);
        const long long imported = bare.select(allbutid);
        dropimported();
        bareinsert.run(1000000, 0);
        const long long inserted = bare.select(allbutid);
        dropimported();
        if (imported != inserted) {
            std::fprintf(stderr, "the bare insert's rows are not the import's\n");
            return 1;
        }
    }

    // The bare side's page cache: SQLite's default (2 MB), the program's (16 MB) or a large one, whichever
    // stores the rows fastest.
    int cachesize = 0;
    {
        double fastest = std::numeric_limits<double>::max();
        for (const int size : {0, -16384, -524288}) {
            for (int trial = 0; trial < 2; ++trial) {
                QElapsedTimer timer;
                timer.start();
                bareinsert.run(1000000, size);
                const double ms = timer.nsecsElapsed() / 1e6;
                dropimported();
                if (ms < fastest) {
                    fastest = ms;
                    cachesize = size;
                }
            }
        }
    }
    const QString barename =
        QStringLiteral("bare INSERT, %1 page cache")
            .arg(cachesize == 0 ? QStringLiteral("default") : QStringLiteral("%1 MB").arg(-cachesize / 1024));

    RecordImport import;
    const std::vector<bench::Timing> timings = bench::interleave({
        {barename, [&] { bareinsert.run(1000000, cachesize); }, dropimported},
        {QStringLiteral("Import Listings: menu to the rows shown"), importinwindow, windowasbefore, 2.0},
        {QStringLiteral("  read and check, then store"), [&] { importall(import); }, dropimported},
        {QStringLiteral("  the listings shown again after it"),
         [&] {
             window.showdefaultview();
             bench::painted(window);
         }},
        {QStringLiteral("  read and check the file"), [&] { import.readfile(csv, rules, &error); }},
    });
    bench::report(QStringLiteral("Import Listings, %1 rows").arg(rows), timings);
    windowasbefore();
    unloadform<listings>();
    setdialogs(nullptr);
    endstate();
    return 0;
}
