#pragma once
// Sine, cosine and tangent in extended precision for the moderate angles of
// the map projections (a few radians). The library functions reduce every
// argument above pi/4 with a general multi-precision method that costs more
// than the function itself; here the reduction by pi/2 is done with a
// three-part constant (Cody and Waite), exact to far below the last bit for
// the arguments used, and the library evaluates only the reduced angle.
// Arguments beyond 2^20 go to the library unchanged.

#include "points/Extended.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace satrove::trig {

// pi/2 split into 32 + 32 + 64 significant bits: k * kPio2Hi and k * kPio2Mid
// are exact for |k| < 2^20.
inline constexpr Extended kPio2Hi = 0x1.921fb544p0L;
inline constexpr Extended kPio2Mid = 0x1.0b4611a6p-34L;
inline constexpr Extended kPio2Lo = 0x1.3198a2e03707344ap-69L;
inline constexpr Extended kTwoOverPi = 2 / std::numbers::pi_v<Extended>;
inline constexpr Extended kQuarterPi = std::numbers::pi_v<Extended> / 4;
inline constexpr Extended kReductionLimit = 0x1p20L;

// Adding 1.5 * 2^63 rounds an extended value below 2^62 to an integer in the
// current (nearest) rounding mode, leaving that integer in the low bits of
// the 64-bit significand; far cheaper than nearbyint, which saves and
// restores the floating-point environment.
inline constexpr Extended kRoundingShift = 0x1.8p63L;

// x = k pi/2 + r; answers r and k mod 4.
inline Extended Reduce(Extended x, int& quadrant) {
    const Extended shifted = x * kTwoOverPi + kRoundingShift;
    const Extended k = shifted - kRoundingShift;
    std::uint64_t significand = 0;
    std::memcpy(&significand, &shifted, sizeof significand);
    quadrant = static_cast<int>(significand & 3);
    return ((x - k * kPio2Hi) - k * kPio2Mid) - k * kPio2Lo;
}

inline bool NeedsNoReduction(Extended x) { return std::fabs(x) <= kQuarterPi || !(std::fabs(x) < kReductionLimit); }

inline Extended Sin(Extended x) {
    if (NeedsNoReduction(x))
        return std::sin(x);
    int q = 0;
    const Extended r = Reduce(x, q);
    switch (q) {
    case 0:
        return std::sin(r);
    case 1:
        return std::cos(r);
    case 2:
        return -std::sin(r);
    default:
        return -std::cos(r);
    }
}

inline Extended Cos(Extended x) {
    if (NeedsNoReduction(x))
        return std::cos(x);
    int q = 0;
    const Extended r = Reduce(x, q);
    switch (q) {
    case 0:
        return std::cos(r);
    case 1:
        return -std::sin(r);
    case 2:
        return -std::cos(r);
    default:
        return std::sin(r);
    }
}

inline Extended Tan(Extended x) {
    if (NeedsNoReduction(x))
        return std::tan(x);
    int q = 0;
    const Extended r = Reduce(x, q);
    return (q & 1) ? -1 / std::tan(r) : std::tan(r);
}

// Hyperbolic cosine and sine of one argument together. Below half of ln 2
// both come from one expm1 by the classic formulas (the ones the C library
// itself uses there), so the pair costs one exponential instead of two;
// larger arguments go to the library.
inline constexpr Extended kHalfLn2 = 0x1.62e42feep-2L;

inline void CoshSinh(Extended x, Extended& c, Extended& s) {
    const Extended a = std::fabs(x);
    if (!(a < kHalfLn2)) {
        c = std::cosh(x);
        s = std::sinh(x);
        return;
    }
    const Extended t = std::expm1(a);
    const Extended w = 1 + t;
    c = a < 0x1p-67L ? w : 1 + (t * t) / (w + w);
    if (a < 0x1p-32L) {
        s = x;
    } else {
        const Extended h = x < 0 ? -0.5L : 0.5L;
        s = h * (2 * t - t * t / (t + 1));
    }
}

} // namespace satrove::trig
