#pragma once

#include <QVariant>
#include <QtGlobal>

#include <array>

struct sqlite3;
struct sqlite3_value;

namespace keldo {

// The sum of many amounts without a rounding on the way: every number is added exactly into one
// wide whole number, and only the result is rounded to a double, to the nearest (the correctly rounded
// sum). So the sum of the same values is the same in every order, wherever they are added up: while a
// grid reads its rows and in a statement on the database (the SQL function exacttotal, below).
//
// Whole numbers count to their last unit, also beyond 2^53. An infinite amount makes the sum infinite,
// infinite amounts of both signs make it no number (NaN); a sum beyond the largest double is infinite.
class ExactSum {
public:
    void add(double value);
    void add(qint64 value);
    // A value of a statement's row as SQLite's own sum reads it: a whole number as a whole number, text
    // and bytes by their leading number (12abc is 12, text without one is 0), no value not at all.
    void add(sqlite3_value *value);
    // The same for a value as the stored rows of a read give it (core/storage/database.h); false when
    // SQLite could not be asked how it reads a text (or the value is of no stored kind), and nothing
    // was added.
    bool add(const QVariant &value);

    // 0 when nothing was added.
    double value() const;

private:
    // A number is held in units of the smallest double, 2^-1074, in 32-bit pieces that each keep their
    // own carry: adding touches at most three of them. 2^-1074 to 2^1024 and the carries of up to 2^64
    // numbers fit in 68 pieces.
    static constexpr int pieces = 68;
    // Each add moves a piece by less than 2^32: its carry is passed on before 2^63 could be passed.
    static constexpr qint64 addsbeforecarry = qint64(1) << 30;

    void addmagnitude(quint64 magnitude, int shift, bool negative);
    void carry();

    std::array<qint64, pieces> pieces_{};
    qint64 sincecarry_ = 0;
    bool positiveinfinity_ = false, negativeinfinity_ = false, nan_ = false;
};

// The SQL function every database connection has: exacttotal(x) sums x as ExactSum does and, like
// TOTAL(x), gives a real number (0.0 over no rows, no value when the sum is no number).
inline constexpr const char *exacttotalname = "exacttotal";
bool installexacttotal(sqlite3 *connection);

} // namespace keldo
