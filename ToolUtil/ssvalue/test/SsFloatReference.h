#pragma once
// The host's IEEE arithmetic as the reference for the target floating types, adapted where
// the target's rules differ from the host's: every NaN result is the positive NaN with all
// fraction bits set, a NaN operand raises nothing, and tininess is decided before rounding
// (measured by the host's result rounded toward zero, which stays below the smallest normal
// exactly when the exact result does).
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>

#include "ToolUtil/ssvalue/SsFloatType.h"
#include "ToolUtil/ssvalue/SsValue.h"

template <class F>
using BitsOf = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;

inline constexpr int kHostRounding[] = {FE_TOWARDZERO, FE_TONEAREST, FE_UPWARD, FE_DOWNWARD};

template <class F>
BitsOf<F> BitsFrom(F x) {
    BitsOf<F> b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

template <class F>
F FromBits(BitsOf<F> b) {
    F x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

template <class F>
constexpr BitsOf<F> TargetNaN() {
    return std::numeric_limits<BitsOf<F>>::max() >> 1;
}

template <class F>
SsValue TargetValue(const SsFloatType* type, F x) {
    const BitsOf<F> b = BitsFrom(x);
    std::uint8_t bytes[sizeof(F)];
    for (std::size_t i = 0; i < sizeof(F); ++i) bytes[i] = std::uint8_t(b >> (8 * (sizeof(F) - 1 - i)));
    SsValue v(type);
    v.AssignBytes(bytes);
    return v;
}

template <class F>
BitsOf<F> TargetBits(const SsValue& v) {
    std::uint8_t bytes[sizeof(F)];
    v.ToBytes(bytes);
    BitsOf<F> b = 0;
    for (std::size_t i = 0; i < sizeof(F); ++i) b = (b << 8) | bytes[i];
    return b;
}

struct Reference {
    std::uint64_t bits;
    SsWord flags;
};

// The flags the host raised, with Underflow decided by `towardZero`, the same operation
// rounded toward zero.
template <class F>
SsWord HostFlags(int raised, F towardZero) {
    SsWord flags = 0;
    if (raised & FE_OVERFLOW) flags |= SsStatus::Overflow;
    if (raised & FE_DIVBYZERO) flags |= SsStatus::DivideByZero;
    if (raised & FE_INVALID) flags |= SsStatus::Invalid;
    if (raised & FE_INEXACT) flags |= SsStatus::Inexact;
    if ((raised & FE_INEXACT) && std::fabs(towardZero) < std::numeric_limits<F>::min())
        flags |= SsStatus::Underflow;
    return flags;
}

// Runs `op` on the host in rounding mode `mode` (the target's numbering).
template <class R, class Op>
Reference HostRun(int mode, Op op) {
    std::fesetround(kHostRounding[mode]);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile R result = op();
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TOWARDZERO);
    volatile R towardZero = op();
    std::fesetround(FE_TONEAREST);
    const R r = result;
    if (std::isnan(r)) return {TargetNaN<R>(), HostFlags<R>(raised, R(0))};
    return {BitsFrom<R>(r), HostFlags<R>(raised, towardZero)};
}

// Random operands: edges, arbitrary encodings, and values close to each other so that sums
// cancel and quotients round near halfway.
template <class F>
class FloatSource {
public:
    explicit FloatSource(std::uint64_t seed) : rng_(seed) {}

    F Any() {
        using L = std::numeric_limits<F>;
        const F edges[] = {F(0), -F(0), L::denorm_min(), -L::denorm_min(), L::min() - L::denorm_min(),
                           L::min(), -L::min(), L::max(), -L::max(), L::infinity(), -L::infinity(),
                           L::quiet_NaN(), F(1), F(-1), F(0.5), F(3), F(1) + L::epsilon(),
                           F(1) - L::epsilon() / 2, F(0.1), F(2) * L::min(), L::min() / 2};
        switch (rng_() % 5) {
            case 0: return edges[rng_() % std::size(edges)];
            case 1: return FromBits<F>(BitsOf<F>(rng_()));
            case 2: return F(std::int64_t(rng_() % 2001) - 1000) / F(1 + rng_() % 64);
            default: {
                // A moderate exponent range keeps most results normal and exact cases common.
                const int exponent = int(rng_() % 80) - 40;
                return std::ldexp(F(1) + F(rng_() % (1u << 20)) / F(1u << 20), exponent) *
                       (rng_() % 2 ? F(1) : F(-1));
            }
        }
    }

    // An operand near `a`: a few low bits changed, or the exponent moved a little.
    F Near(F a) {
        if (rng_() % 2) return FromBits<F>(BitsOf<F>(BitsFrom(a) ^ (rng_() % 16)));
        return std::ldexp(a, int(rng_() % 7) - 3) * (rng_() % 2 ? F(1) : F(-1));
    }

    F Second(F a) { return rng_() % 2 ? Near(a) : Any(); }
    std::uint64_t Next() { return rng_(); }

private:
    std::mt19937_64 rng_;
};
