#include "core/storage/exactsum.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

namespace keldo {

namespace {

constexpr qint64 piecemask = 0xffffffff;
// A double is a whole number of 53 bits times 2^(exponent - 1075); in units of 2^-1074 that is the
// whole number shifted by exponent - 1 (by 0 for the smallest numbers, whose exponent field is 0).
constexpr int fractionbits = 52;
constexpr int mantissabits = fractionbits + 1;
constexpr int wholeoneshift = 1074;

// SQLite's reading of a text or bytes as a number, asked of a database in memory of its own: one per
// thread, opened when a thread first meets an amount stored as text.
class SqlReading {
public:
    SqlReading()
    {
        if (sqlite3_open_v2(":memory:", &connection_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK)
            sqlite3_prepare_v2(connection_, "SELECT ?", -1, &select_, nullptr);
    }
    ~SqlReading()
    {
        sqlite3_finalize(select_);
        sqlite3_close(connection_);
    }
    SqlReading(const SqlReading &) = delete;
    SqlReading &operator=(const SqlReading &) = delete;

    bool addto(ExactSum &sum, const QVariant &value)
    {
        if (!select_)
            return false;
        int bound = SQLITE_OK;
        if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            bound = sqlite3_bind_blob(select_, 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray text = value.toString().toUtf8();
            bound = sqlite3_bind_text(select_, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        // The column's value is SQLite's own only while the row stands: a copy is read.
        sqlite3_value *read = bound == SQLITE_OK && sqlite3_step(select_) == SQLITE_ROW
                                  ? sqlite3_value_dup(sqlite3_column_value(select_, 0))
                                  : nullptr;
        sqlite3_reset(select_);
        sqlite3_clear_bindings(select_);
        if (!read)
            return false;
        sum.add(read);
        sqlite3_value_free(read);
        return true;
    }

private:
    sqlite3 *connection_ = nullptr;
    sqlite3_stmt *select_ = nullptr;
};

// SQLite hands an aggregate its memory zeroed, which is an empty sum, and frees it without a word.
static_assert(std::is_trivially_copyable_v<ExactSum> && std::is_trivially_destructible_v<ExactSum>);

void exacttotalstep(sqlite3_context *context, int, sqlite3_value **arguments)
{
    auto *sum = static_cast<ExactSum *>(sqlite3_aggregate_context(context, sizeof(ExactSum)));
    if (!sum) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sum->add(arguments[0]);
}

void exacttotalfinal(sqlite3_context *context)
{
    const auto *sum = static_cast<const ExactSum *>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_double(context, sum ? sum->value() : 0.0);
}

} // namespace

void ExactSum::add(double value)
{
    if (std::isnan(value)) {
        nan_ = true;
        return;
    }
    if (std::isinf(value)) {
        (value > 0 ? positiveinfinity_ : negativeinfinity_) = true;
        return;
    }
    const auto bits = std::bit_cast<quint64>(value);
    const int exponent = static_cast<int>(bits >> fractionbits) & 0x7ff;
    quint64 magnitude = bits & ((quint64(1) << fractionbits) - 1);
    if (exponent != 0)
        magnitude |= quint64(1) << fractionbits;
    if (magnitude != 0)
        addmagnitude(magnitude, exponent == 0 ? 0 : exponent - 1, bits >> 63);
}

void ExactSum::add(qint64 value)
{
    // Negated as unsigned, so the smallest whole number has its magnitude too.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    if (magnitude != 0)
        addmagnitude(magnitude, wholeoneshift, value < 0);
}

void ExactSum::add(sqlite3_value *value)
{
    // As SQLite's SUM and TOTAL take their values: a text that reads whole as a whole number is one.
    switch (sqlite3_value_numeric_type(value)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        add(static_cast<qint64>(sqlite3_value_int64(value)));
        return;
    default:
        add(sqlite3_value_double(value));
    }
}

bool ExactSum::add(const QVariant &value)
{
    if (value.isNull())
        return value.isValid();
    switch (value.typeId()) {
    case QMetaType::Double:
        add(value.toDouble());
        return true;
    case QMetaType::LongLong:
    case QMetaType::Int:
        add(value.toLongLong());
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        thread_local SqlReading reading;
        return reading.addto(*this, value);
    }
    default:
        return false;
    }
}

void ExactSum::addmagnitude(quint64 magnitude, int shift, bool negative)
{
    const int first = shift / 32;
    const unsigned __int128 shifted = static_cast<unsigned __int128>(magnitude) << (shift % 32);
    for (int i = 0; i < 3; ++i) {
        const auto part = static_cast<qint64>((shifted >> (32 * i)) & piecemask);
        pieces_[first + i] += negative ? -part : part;
    }
    if (++sincecarry_ == addsbeforecarry)
        carry();
}

// Leaves every piece but the last in 0 to 2^32 - 1; the last keeps the sign.
void ExactSum::carry()
{
    for (int i = 0; i + 1 < pieces; ++i) {
        pieces_[i + 1] += pieces_[i] >> 32;
        pieces_[i] &= piecemask;
    }
    sincecarry_ = 0;
}

double ExactSum::value() const
{
    if (nan_ || (positiveinfinity_ && negativeinfinity_))
        return std::numeric_limits<double>::quiet_NaN();
    if (positiveinfinity_ || negativeinfinity_)
        return positiveinfinity_ ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();

    ExactSum sum = *this;
    sum.carry();
    const bool negative = sum.pieces_.back() < 0;
    if (negative) {
        for (qint64 &piece : sum.pieces_)
            piece = -piece;
        sum.carry();
    }
    const auto &p = sum.pieces_;
    int top = pieces - 1;
    while (top >= 0 && p[top] == 0)
        --top;
    if (top < 0)
        return 0.0;
    // The 64 bits from a bit on.
    const auto bitsfrom = [&p](int bit) {
        const int first = bit / 32;
        unsigned __int128 window = 0;
        for (int i = 2; i >= 0; --i)
            window = (window << 32) | (first + i < pieces ? static_cast<quint64>(p[first + i]) : 0);
        return static_cast<quint64>(window >> (bit % 32));
    };
    const int highest = top * 32 + 63 - std::countl_zero(static_cast<quint64>(p[top]));
    double magnitude = 0;
    if (highest < mantissabits) {
        // Down among the smallest doubles every unit is held.
        magnitude = std::ldexp(static_cast<double>(bitsfrom(0)), -wholeoneshift);
    } else {
        // The 53 bits from the highest, rounded to the nearest by the bits below them (to even on a tie).
        const int lowest = highest - fractionbits;
        quint64 mantissa = bitsfrom(lowest) & ((quint64(1) << mantissabits) - 1);
        const int halfbit = lowest - 1;
        const bool half = (bitsfrom(halfbit) & 1) != 0;
        bool beyondhalf = (p[halfbit / 32] & ((qint64(1) << (halfbit % 32)) - 1)) != 0;
        for (int i = 0; i < halfbit / 32 && !beyondhalf; ++i)
            beyondhalf = p[i] != 0;
        if (half && (beyondhalf || (mantissa & 1)))
            ++mantissa;
        // Past the largest double this is infinite, as the rounding of a double is.
        magnitude = std::ldexp(static_cast<double>(mantissa), lowest - wholeoneshift);
    }
    return negative ? -magnitude : magnitude;
}

bool installexacttotal(sqlite3 *connection)
{
    return connection
           && sqlite3_create_function_v2(connection, exacttotalname, 1,
                                         SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, nullptr,
                                         exacttotalstep, exacttotalfinal, nullptr)
                  == SQLITE_OK;
}

} // namespace keldo
