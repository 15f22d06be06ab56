#pragma once

// What the benchmarks share: timing, memory, and a program folder holding a large listing book.

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

class QWidget;
struct sqlite3;
struct sqlite3_stmt;

namespace keldo::bench {

// The process's resident memory, KB (0 where it cannot be read).
long rsskb();

// The process's peak resident memory so far, KB (0 where it cannot be read).
long peakrsskb();

// The median of a few runs, in milliseconds. Older benches only: new figures come from interleave().
double timed(int runs, const std::function<void()> &work);

// One named piece of work for interleave(). setup runs before each round's timed run and is not timed
// (closing the window the last round opened, say).
struct Work {
    QString name;
    std::function<void()> run;
    std::function<void()> setup = {};
    // The most the work may take against the baseline (median of the rounds' ratios); 0: no target.
    double target = 0;
    // The work it is compared with: by default the baseline, the first.
    size_t against = 0;
};

// A work's times, one a round, in milliseconds, and its ratio to the work it is compared with in each round.
struct Timing {
    QString name;
    std::vector<double> ms;
    std::vector<double> ratios;
    double target = 0;
};

// The minimum, median and maximum of some figures.
struct Spread {
    double min = 0, median = 0, max = 0;
};
Spread spread(std::vector<double> figures);

// Runs the works round by round, each once a round in the order given (so the baseline, the first,
// and the program's work alternate), at least five rounds after one untimed warm-up round. Each
// round's ratio compares a work with the baseline (or the work it names) of the same round.
std::vector<Timing> interleave(const std::vector<Work> &works, int rounds = 5);

// Prints the timings as a table under a title: min/median/max milliseconds, and min/median/max of the
// per-round ratios against the baseline (the first), with the target where one was given.
void report(const QString &title, const std::vector<Timing> &timings);

// Prints one more line under report()'s table: the per-round ratios of one timing against another.
void reportratio(const QString &name, const Timing &of, const Timing &against);

// Makes the user see the window: shows it when hidden and lets Qt deliver what is pending, which
// paints every part that changed (the whole window when it was just shown; a grid that was refilled)
// into the window's surface, as on screen, on the offscreen platform too.
void painted(QWidget &window);

// Copies the shipped data folder's files into a writable folder.
void copydata(const QString &from, const QString &to);

// Writes rows listings into the listings database: listed over ten years from 2015, a third with a
// co-seller; birthdays over the whole year, next contacts and expiries around today; every fiftieth
// listing marked new.
void filllistings(const QString &file, int rows, const QDate &today);

// Runs sql on db through SQLite's C interface; false, after printing SQLite's message, when it fails.
bool sqlexec(sqlite3 *db, const char *sql);

// One row's values bound to an insert's "?" placeholders in order.
class RowBinder {
public:
    explicit RowBinder(sqlite3_stmt *statement) : statement_(statement) {}
    void text(const QByteArray &value);
    void integer(long long value);
    void real(double value);
    void null();

private:
    sqlite3_stmt *statement_;
    int column_ = 1;
};

// Writes rows rows into the database file in one transaction through SQLite's C interface: insert is the
// statement, bind binds row id's values (ids from 1).
bool fillrows(const QString &file, const char *insert, int rows, const std::function<void(RowBinder &, int id)> &bind);

// Prospects acquired over ten years, a third with a co-prospect, birthdays over the year, next
// contacts around today, a third hot, features and second values scattered, a line of notes.
bool fillprospects(const QString &file, int rows, const QDate &today);
// Sales over the ten years up to today, a third with a co-buyer, the money in dollars and cents, a line
// of notes.
bool fillsold(const QString &file, int rows, const QDate &today);
// Address book entries, a quarter with a business name, three phones, an e-mail and a line of notes.
bool filladdresses(const QString &file, int rows);

// The command line "[rows] [program data folder]": 100,000 rows and the built program's data unless
// given.
struct Arguments {
    int rows = 100000;
    QString shipped;
};
Arguments arguments(int argc, char **argv);

// Fixes the program's clock at 9:00 on the benchmarks' day, 16 June 2025, and returns that day.
QDate fixtoday();

// Starts the shared state on a copy of the shipped data in folder, with that many listings; false,
// after saying why, when the databases do not open.
bool openlistingbook(const QString &folder, const Arguments &args, const QDate &today);
// The same for any database: fill writes the rows into the copy of the named file (false: stop).
bool openfilledfolder(const QString &folder, const Arguments &args, const QString &database,
                      const std::function<bool(const QString &file)> &fill);

// The baseline's own connection to a database file through SQLite's C interface: no Qt, no
// functions of the project, SQLite's built-in LIKE.
class BareConnection {
public:
    // Plain: SQLite's defaults. Fast: memory-mapped reads and a 512 MB page cache.
    enum class Settings { Plain, Fast };
    explicit BareConnection(const QString &file, Settings settings = Settings::Plain);
    ~BareConnection();
    BareConnection(const BareConnection &) = delete;
    BareConnection &operator=(const BareConnection &) = delete;

    // Steps through the rows, reading every column in the type it is stored in (text and blobs as
    // bytes, numbers as numbers) and summing each column's reals as they are read (as a window adds
    // up its totals while it reads its rows); returns a checksum of it all. The values fill the
    // statement's "?" placeholders in order.
    long long select(const QString &sql, const QVariantList &params = {}) const;
    void exec(const QString &sql) const;

private:
    sqlite3 *db_ = nullptr;
};

// The same statement asked of SQLite in ways that return the same rows in the same order but may be
// planned differently: as written (SQLite's own plan, often an index walk), with the ORDER BY terms
// hidden from indexes ("+column": filter by index, then sort), and with every table NOT INDEXED (a
// scan with a sort).
QStringList plans(const QString &sql);

// The baseline for some rows: every plan of every candidate statement, each on a plain connection and
// on a fast one (memory-mapped, large cache), is tried twice; the fastest becomes the first work for
// interleave(), named after its plan and settings. checksum gathers what the baseline reads.
Work fastestbare(const QString &file, const QStringList &candidates, const QVariantList &params, long long *checksum);

// The fastest of several bare ways to do the same work, each a list of statements run in turn (the
// rows of a grid and then their sums, or the rows with the amounts summed while they are read), each
// statement the fastest way (fastestbare()).
Work fastestform(const QString &file, const std::vector<QStringList> &forms, const QVariantList &params,
                 long long *checksum);

// The works timed in interleaved rounds after the baseline, the fastest bare reading of sql (see
// fastestbare()).
std::vector<Timing> againstbare(const QString &file, const QString &sql, const QVariantList &params,
                                const std::vector<Work> &works, long long *checksum, int rounds = 5);
// The same against a baseline that reads several statements in turn, each the fastest way (the rows of a
// grid, then their sums), for work that does all of it.
std::vector<Timing> againstbare(const QString &file, const QStringList &statements, const QVariantList &params,
                                const std::vector<Work> &works, long long *checksum, int rounds = 5);
// The same against the fastest of several forms of the same work (see fastestform()).
std::vector<Timing> againstbare(const QString &file, const std::vector<QStringList> &forms, const QVariantList &params,
                                const std::vector<Work> &works, long long *checksum, int rounds = 5);

} // namespace keldo::bench
