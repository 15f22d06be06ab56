#pragma once

#include "core/storage/wideinteger.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

struct sqlite3;
struct sqlite3_value;

namespace keldo {

// One stored amount as SQLite's own sum reads it: a whole number as a whole number, text and bytes by
// their leading number (12abc is 12, text without one is 0), no value as none. Every sum of stored
// amounts reads them so: the sold window's totals and averages, their statement and the graphs.
struct StoredAmount {
    enum class Kind { none, whole, real };
    Kind kind = Kind::none;
    qint64 whole = 0;
    double real = 0;

    StoredAmount() = default;
    StoredAmount(double value) : kind(Kind::real), real(value) {} // a real number is read as itself
    static StoredAmount wholenumber(qint64 value);
};
StoredAmount readamount(sqlite3_value *value);
// The same for a value as the stored rows of a read give it (core/storage/database.h); nothing when
// SQLite could not be asked how it reads a text (its reason in reason), or the value is of no stored kind.
std::optional<StoredAmount> readamount(const QVariant &value, QString *reason = nullptr);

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
    void add(const StoredAmount &amount);
    // A stored value as readamount reads it; false when it could not be read, and nothing was added.
    bool add(const QVariant &value);

    // 0 when nothing was added.
    double value() const;

private:
    // A number is held in units of the smallest double, 2^-1074: 2^-1074 to 2^1024 and the carries of
    // up to 2^64 numbers fit in 68 pieces of 32 bits.
    static constexpr int pieces = 68;

    WideInteger<pieces> units_;
    bool positiveinfinity_ = false, negativeinfinity_ = false, nan_ = false;
};

// The amounts as money shows them, each its whole number of cents (moneycents), added up exactly, and
// their average. So an average is that of the amounts a person sees, in whatever order and of whatever
// signs they come; an amount without a value or of no finite number shows 0.00 and adds nothing.
class CentsSum {
public:
    void add(const StoredAmount &amount);
    // The exact average over this many amounts, to the cent, half a cent away from zero, as money
    // text; empty for no amounts.
    QString average(qint64 count) const;

private:
    // Cents below 2^1031 each, so the sum of up to 2^57 of them lies below 2^1088, the 34 pieces of 32
    // bits that the magnitude is read back in.
    WideInteger<34> cents_;
};

// The SQL functions every database connection has: exacttotal(x) sums x as ExactSum does and, like
// TOTAL(x), gives a real number (0.0 over no rows, no value when the sum is no number); moneyaverage(x)
// gives the average of x over every row as CentsSum does, as text (no value over no rows).
inline constexpr const char *exacttotalname = "exacttotal";
inline constexpr const char *moneyaveragename = "moneyaverage";
bool installsumfunctions(sqlite3 *connection);

} // namespace keldo
