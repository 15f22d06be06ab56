#pragma once

// What the benchmarks share: timing, memory, and a program folder holding a large listing book.

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>

struct sqlite3;

namespace keldo::bench {

// The process's resident memory, KB (0 where it cannot be read).
long rsskb();

// The median of a few runs, in milliseconds.
double timed(int runs, const std::function<void()> &work);

// Copies the shipped data folder's files into a writable folder.
void copydata(const QString &from, const QString &to);

// Writes rows listings into the listings database: listed over ten years from 2015, a third with a
// co-seller; birthdays over the whole year, next contacts and expiries around today; every fiftieth
// listing marked new.
void filllistings(const QString &file, int rows, const QDate &today);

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
    explicit BareConnection(const QString &file);
    ~BareConnection();
    BareConnection(const BareConnection &) = delete;
    BareConnection &operator=(const BareConnection &) = delete;

    // Steps through the rows, reading every column as text; returns the characters read. The values
    // fill the statement's "?" placeholders in order.
    long long select(const QString &sql, const QVariantList &params = {}) const;
    void exec(const QString &sql) const;

private:
    sqlite3 *db_ = nullptr;
};

} // namespace keldo::bench
