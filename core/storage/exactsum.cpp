#include "core/storage/exactsum.h"

#include "core/storage/textrules.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

namespace keldo {

namespace {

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

    std::optional<StoredAmount> read(const QVariant &value, QString *reason)
    {
        if (!select_)
            return failed(reason);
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
            return failed(reason);
        const StoredAmount amount = readamount(read);
        sqlite3_value_free(read);
        return amount;
    }

private:
    std::optional<StoredAmount> failed(QString *reason) const
    {
        // Without a connection SQLite says "out of memory", which is why there is none.
        if (reason)
            *reason = QString::fromUtf8(sqlite3_errmsg(connection_));
        return std::nullopt;
    }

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
    sum->add(readamount(arguments[0]));
}

void exacttotalfinal(sqlite3_context *context)
{
    const auto *sum = static_cast<const ExactSum *>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_double(context, sum ? sum->value() : 0.0);
}

// The amounts' cents and how many rows gave them, every row counted, with a value or without.
struct MoneyAverage {
    CentsSum cents;
    qint64 rows;
};
static_assert(std::is_trivially_copyable_v<MoneyAverage> && std::is_trivially_destructible_v<MoneyAverage>);

void moneyaveragestep(sqlite3_context *context, int, sqlite3_value **arguments)
{
    auto *average = static_cast<MoneyAverage *>(sqlite3_aggregate_context(context, sizeof(MoneyAverage)));
    if (!average) {
        sqlite3_result_error_nomem(context);
        return;
    }
    average->cents.add(readamount(arguments[0]));
    ++average->rows;
}

void moneyaveragefinal(sqlite3_context *context)
{
    const auto *average = static_cast<const MoneyAverage *>(sqlite3_aggregate_context(context, 0));
    if (!average) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray text = average->cents.average(average->rows).toLatin1();
    sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

StoredAmount StoredAmount::wholenumber(qint64 value)
{
    StoredAmount amount;
    amount.kind = Kind::whole;
    amount.whole = value;
    return amount;
}

StoredAmount readamount(sqlite3_value *value)
{
    // As SQLite's SUM and TOTAL take their values: a text that reads whole as a whole number is one.
    switch (sqlite3_value_numeric_type(value)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return StoredAmount::wholenumber(sqlite3_value_int64(value));
    default:
        return sqlite3_value_double(value);
    }
}

std::optional<StoredAmount> readamount(const QVariant &value, QString *reason)
{
    if (value.isNull())
        return value.isValid() ? std::optional<StoredAmount>(StoredAmount()) : std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return StoredAmount::wholenumber(value.toLongLong());
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        thread_local SqlReading reading;
        return reading.read(value, reason);
    }
    default:
        return std::nullopt;
    }
}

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
        units_.add(magnitude, exponent == 0 ? 0 : exponent - 1, bits >> 63);
}

void ExactSum::add(qint64 value)
{
    // Negated as unsigned, so the smallest whole number has its magnitude too.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    if (magnitude != 0)
        units_.add(magnitude, wholeoneshift, value < 0);
}

void ExactSum::add(const StoredAmount &amount)
{
    switch (amount.kind) {
    case StoredAmount::Kind::none:
        return;
    case StoredAmount::Kind::whole:
        add(amount.whole);
        return;
    case StoredAmount::Kind::real:
        add(amount.real);
        return;
    }
}

bool ExactSum::add(const QVariant &value)
{
    const std::optional<StoredAmount> amount = readamount(value);
    if (amount)
        add(*amount);
    return amount.has_value();
}

double ExactSum::value() const
{
    if (nan_ || (positiveinfinity_ && negativeinfinity_))
        return std::numeric_limits<double>::quiet_NaN();
    if (positiveinfinity_ || negativeinfinity_)
        return positiveinfinity_ ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();

    const WideInteger<pieces>::Magnitude sum = units_.magnitude();
    const auto &p = sum.pieces;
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
        bool beyondhalf = (p[halfbit / 32] & ((quint32(1) << (halfbit % 32)) - 1)) != 0;
        for (int i = 0; i < halfbit / 32 && !beyondhalf; ++i)
            beyondhalf = p[i] != 0;
        if (half && (beyondhalf || (mantissa & 1)))
            ++mantissa;
        // Past the largest double this is infinite, as the rounding of a double is.
        magnitude = std::ldexp(static_cast<double>(mantissa), lowest - wholeoneshift);
    }
    return sum.negative ? -magnitude : magnitude;
}

void CentsSum::add(const StoredAmount &amount)
{
    switch (amount.kind) {
    case StoredAmount::Kind::none:
        return;
    case StoredAmount::Kind::whole: {
        // 100 times a 64-bit magnitude, in two halves.
        const quint64 magnitude =
            amount.whole < 0 ? 0 - static_cast<quint64>(amount.whole) : static_cast<quint64>(amount.whole);
        const unsigned __int128 cents = static_cast<unsigned __int128>(magnitude) * 100;
        cents_.add(static_cast<quint64>(cents), 0, amount.whole < 0);
        cents_.add(static_cast<quint64>(cents >> 64), 64, amount.whole < 0);
        return;
    }
    case StoredAmount::Kind::real: {
        const MoneyCents cents = moneycents(amount.real);
        cents_.add(cents.magnitude, cents.shift, cents.negative);
        return;
    }
    }
}

QString CentsSum::average(qint64 count) const
{
    if (count <= 0)
        return {};
    WideInteger<34>::Magnitude average = cents_.magnitude();
    average.divideandround(static_cast<quint64>(count));
    return moneytext(average.negative, average.digits());
}

bool installsumfunctions(sqlite3 *connection)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return connection
           && sqlite3_create_function_v2(connection, exacttotalname, 1, flags, nullptr, nullptr, exacttotalstep,
                                         exacttotalfinal, nullptr)
                  == SQLITE_OK
           && sqlite3_create_function_v2(connection, moneyaveragename, 1, flags, nullptr, nullptr, moneyaveragestep,
                                         moneyaveragefinal, nullptr)
                  == SQLITE_OK;
}

} // namespace keldo
