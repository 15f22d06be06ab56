#pragma once

#include <QtGlobal>

#include <array>
#include <string>

namespace keldo {

// A whole number with its sign, of up to 32 * Pieces bits, added to without a rounding: it is held in
// 32-bit pieces that each keep their own carry, so an add touches at most three of them. Trivially
// copyable and zero when zeroed, so SQLite can hold one in an aggregate's memory.
template <int Pieces> class WideInteger {
public:
    // The number's sign and its magnitude, in 32-bit pieces from the lowest.
    struct Magnitude {
        bool negative = false;
        std::array<quint32, Pieces> pieces{};

        bool iszero() const;
        // Divides by a whole number above 0 and gives the remainder.
        quint64 divide(quint64 divisor);
        // Divided by a whole number above 0, rounded to the nearest, half away from zero.
        void divideandround(quint64 divisor);
        // The decimal digits of the magnitude ("0" for zero).
        std::string digits() const;
    };

    // Adds magnitude * 2^shift, or takes it away; magnitude * 2^shift must lie below 2^(32 * Pieces).
    void add(quint64 magnitude, int shift, bool negative);
    Magnitude magnitude() const;

private:
    static constexpr qint64 piecemask = 0xffffffff;
    // Each add moves a piece by less than 2^32: its carry is passed on before 2^63 could be passed.
    static constexpr qint64 addsbeforecarry = qint64(1) << 30;

    // Leaves every piece but the last in 0 to 2^32 - 1; the last keeps the sign.
    void carry();

    std::array<qint64, Pieces> pieces_{};
    qint64 sincecarry_ = 0;
};

template <int Pieces> void WideInteger<Pieces>::add(quint64 magnitude, int shift, bool negative)
{
    const int first = shift / 32;
    const unsigned __int128 shifted = static_cast<unsigned __int128>(magnitude) << (shift % 32);
    for (int i = 0; i < 3 && first + i < Pieces; ++i) {
        const auto part = static_cast<qint64>((shifted >> (32 * i)) & piecemask);
        pieces_[first + i] += negative ? -part : part;
    }
    if (++sincecarry_ == addsbeforecarry)
        carry();
}

template <int Pieces> void WideInteger<Pieces>::carry()
{
    for (int i = 0; i + 1 < Pieces; ++i) {
        pieces_[i + 1] += pieces_[i] >> 32;
        pieces_[i] &= piecemask;
    }
    sincecarry_ = 0;
}

template <int Pieces> typename WideInteger<Pieces>::Magnitude WideInteger<Pieces>::magnitude() const
{
    WideInteger sum = *this;
    sum.carry();
    Magnitude result;
    result.negative = sum.pieces_.back() < 0;
    if (result.negative) {
        for (qint64 &piece : sum.pieces_)
            piece = -piece;
        sum.carry();
    }
    for (int i = 0; i < Pieces; ++i)
        result.pieces[i] = static_cast<quint32>(sum.pieces_[i]);
    return result;
}

template <int Pieces> bool WideInteger<Pieces>::Magnitude::iszero() const
{
    for (const quint32 piece : pieces) {
        if (piece != 0)
            return false;
    }
    return true;
}

template <int Pieces> quint64 WideInteger<Pieces>::Magnitude::divide(quint64 divisor)
{
    int top = Pieces - 1;
    while (top >= 0 && pieces[top] == 0)
        --top;
    unsigned __int128 remainder = 0;
    for (int i = top; i >= 0; --i) {
        const unsigned __int128 part = (remainder << 32) | pieces[i];
        pieces[i] = static_cast<quint32>(part / divisor);
        remainder = part % divisor;
    }
    return static_cast<quint64>(remainder);
}

template <int Pieces> void WideInteger<Pieces>::Magnitude::divideandround(quint64 divisor)
{
    const quint64 remainder = divide(divisor);
    if (remainder < divisor - remainder)
        return;
    for (quint32 &piece : pieces) {
        if (++piece != 0)
            break;
    }
}

template <int Pieces> std::string WideInteger<Pieces>::Magnitude::digits() const
{
    Magnitude rest = *this;
    std::string reversed; // the lowest digit first
    do {
        quint64 chunk = rest.divide(1'000'000'000);
        for (int i = 0; i < 9; ++i, chunk /= 10)
            reversed += static_cast<char>('0' + chunk % 10);
    } while (!rest.iszero());
    while (reversed.size() > 1 && reversed.back() == '0')
        reversed.pop_back();
    return std::string(reversed.rbegin(), reversed.rend());
}

} // namespace keldo
