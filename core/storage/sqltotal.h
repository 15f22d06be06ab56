#pragma once

#include <QtGlobal>

namespace keldo {

// A sum of values added one at a time exactly as SQLite's TOTAL() adds a column's values, so that a
// sum kept while rows are read comes out, to the last bit, as TOTAL() over the same rows in the same
// order. SQLite before 3.43 adds every value into one double; from 3.43 on it keeps whole numbers
// exact and compensates the rounding of each addition (Kahan-Babuska-Neumaier).
class SqlTotal {
public:
    enum class Rounding { Plain, Compensated };
    // The rounding of the SQLite the program runs with.
    static Rounding linked();

    explicit SqlTotal(Rounding rounding = linked()) : rounding_(rounding) {}
    void add(double value);
    void add(qint64 value);
    double value() const;

private:
    void step(double value);
    void stepwhole(qint64 value);
    void approximate();

    Rounding rounding_;
    double sum_ = 0;
    double error_ = 0;
    qint64 whole_ = 0;
    bool approximate_ = false;
};

} // namespace keldo
