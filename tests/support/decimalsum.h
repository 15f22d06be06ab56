#pragma once

#include <QStringList>
#include <QVariantList>

namespace keldo::test {

// The sum of doubles and whole numbers (qlonglong) worked out in decimal digits, each double written out
// to its last digit, and read back once by the C library, which rounds a decimal of any length to the
// nearest double: the correctly rounded sum, by workings that share nothing with the program's.
// Infinite numbers are not taken; a sum beyond the largest double is infinite.
double decimalsum(const QVariantList &numbers);

// The average of amounts written with two decimals ("-12.34"), worked out in decimal digits: their
// cents added up and divided by their count, to the cent, half a cent away from zero, written the same
// way ("0.00" for zero). Empty for no amounts.
QString decimalaverage(const QStringList &amounts);

} // namespace keldo::test
