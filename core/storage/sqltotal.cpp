/*
 * Adds values the way SQLite's TOTAL() does. With Plain rounding each value goes straight into one
 * double. With Compensated rounding whole numbers collect exactly in whole_ until the first double
 * or an overflow. approximate() then moves them into sum_ and error_, and every later value passes
 * through step().
 */
#include "core/storage/sqltotal.h"

#include <sqlite3.h>

#include <cmath>

namespace keldo {

namespace {
// From 2^52 on a double no longer holds every whole number; such a number is added in two parts.
constexpr qint64 largewhole = qint64(1) << 52;

bool islarge(qint64 value)
{
    return value <= -largewhole || value >= largewhole;
}
} // namespace

SqlTotal::Rounding SqlTotal::linked()
{
    // Decided once per process from the linked library's version number, so every SqlTotal built
    // by default rounds the same way.
    static const Rounding rounding = sqlite3_libversion_number() >= 3043000 ? Rounding::Compensated : Rounding::Plain;
    return rounding;
}

void SqlTotal::add(double value)
{
    if (rounding_ == Rounding::Plain) {
        sum_ += value;
        return;
    }
    approximate();
    step(value);
}

void SqlTotal::add(qint64 value)
{
    if (rounding_ == Rounding::Plain) {
        sum_ += static_cast<double>(value);
        return;
    }
    if (!approximate_) {
        qint64 sum = 0;
        // Whole numbers stay exact while their sum fits in 64 bits; on overflow the sum so far and
        // this value both go to the compensated double sum.
        if (!__builtin_add_overflow(whole_, value, &sum)) {
            whole_ = sum;
            return;
        }
        approximate();
    }
    stepwhole(value);
}

double SqlTotal::value() const
{
    if (rounding_ == Rounding::Plain)
        return sum_;
    if (!approximate_)
        return static_cast<double>(whole_);
    return std::isfinite(error_) ? sum_ + error_ : sum_;
}

// Leaves the exact sum of whole numbers for the compensated double sum, starting from it.
void SqlTotal::approximate()
{
    if (approximate_)
        return;
    approximate_ = true;
    if (islarge(whole_)) {
        const qint64 small = whole_ % 16384;
        sum_ = static_cast<double>(whole_ - small);
        error_ = static_cast<double>(small);
    } else {
        sum_ = static_cast<double>(whole_);
        error_ = 0;
    }
}

void SqlTotal::step(double value)
{
    const double sum = sum_ + value;
    // The larger magnitude goes first, so the rounding this addition loses is recovered exactly
    // into error_.
    if (std::fabs(sum_) > std::fabs(value))
        error_ += (sum_ - sum) + value;
    else
        error_ += (value - sum) + sum_;
    sum_ = sum;
}

void SqlTotal::stepwhole(qint64 value)
{
    if (islarge(value)) {
        const qint64 small = value % 16384;
        step(static_cast<double>(value - small));
        step(static_cast<double>(small));
    } else {
        step(static_cast<double>(value));
    }
}

} // namespace keldo
