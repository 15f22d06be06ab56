#pragma once

#include <QVariantList>

namespace keldo::test {

// The sum of doubles and whole numbers (qlonglong) worked out in decimal digits, each double written out
// to its last digit, and read back once by the C library, which rounds a decimal of any length to the
// nearest double: the correctly rounded sum, by workings that share nothing with the program's.
// Infinite numbers are not taken; a sum beyond the largest double is infinite.
double decimalsum(const QVariantList &numbers);

} // namespace keldo::test
