#pragma once
// Double-extended arithmetic: a value held as the unevaluated sum hi + lo of
// two 64-bit-significand numbers, about 128 bits in all. Built from + - * /
// and sqrt alone (Dekker's and Knuth's error-free transformations), so that
// it gives the same bits wherever the processor rounds 64-bit significands
// to nearest; the precision check in ExtendedKernels.h makes sure it does.

#include "points/Extended.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace satrove::dx {

struct Dx {
    Extended Hi = 0;
    Extended Lo = 0;
};

// s + e == a + b exactly.
inline Dx TwoSum(Extended a, Extended b) {
    const Extended s = a + b;
    const Extended bb = s - a;
    const Extended e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// As TwoSum, for |a| >= |b| (or a == 0).
inline Dx FastTwoSum(Extended a, Extended b) {
    const Extended s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split into two halves of 32 bits each.
inline Dx Split(Extended a) {
    const Extended c = 4294967297.0L * a; // 2^32 + 1
    const Extended hi = c - (c - a);
    return {hi, a - hi};
}

// p + e == a * b exactly (no overflow or underflow assumed).
inline Dx TwoProd(Extended a, Extended b) {
    const Extended p = a * b;
    const Dx as = Split(a);
    const Dx bs = Split(b);
    const Extended e = ((as.Hi * bs.Hi - p) + as.Hi * bs.Lo + as.Lo * bs.Hi) + as.Lo * bs.Lo;
    return {p, e};
}

inline Dx Neg(Dx a) { return {-a.Hi, -a.Lo}; }

inline Dx Add(Dx a, Dx b) {
    Dx s = TwoSum(a.Hi, b.Hi);
    const Dx t = TwoSum(a.Lo, b.Lo);
    s.Lo += t.Hi;
    s = FastTwoSum(s.Hi, s.Lo);
    s.Lo += t.Lo;
    return FastTwoSum(s.Hi, s.Lo);
}

inline Dx Add(Dx a, Extended b) {
    Dx s = TwoSum(a.Hi, b);
    s.Lo += a.Lo;
    return FastTwoSum(s.Hi, s.Lo);
}

inline Dx Sub(Dx a, Dx b) { return Add(a, Neg(b)); }

inline Dx Mul(Dx a, Dx b) {
    Dx p = TwoProd(a.Hi, b.Hi);
    p.Lo += a.Hi * b.Lo + a.Lo * b.Hi;
    return FastTwoSum(p.Hi, p.Lo);
}

inline Dx Mul(Dx a, Extended b) {
    Dx p = TwoProd(a.Hi, b);
    p.Lo += a.Lo * b;
    return FastTwoSum(p.Hi, p.Lo);
}

inline Dx Div(Dx a, Dx b) {
    const Extended q1 = a.Hi / b.Hi;
    Dx r = Sub(a, Mul(b, q1));
    const Extended q2 = r.Hi / b.Hi;
    r = Sub(r, Mul(b, q2));
    const Extended q3 = r.Hi / b.Hi;
    const Dx q = FastTwoSum(q1, q2);
    return Add(q, q3);
}

inline Dx Sqrt(Dx a) {
    if (a.Hi <= 0)
        return {0, 0};
    const Extended s = std::sqrt(a.Hi);
    const Dx sq = TwoProd(s, s);
    const Extended r = (((a.Hi - sq.Hi) - sq.Lo) + a.Lo) / (2 * s);
    return FastTwoSum(s, r);
}

// Multiplication by 2^n is exact for a normal result: 2^n is built from its
// bits, within the normal range.
inline Extended PowerOfTwo(int n) {
    if (n > 16383)
        return PowerOfTwo(16383) * PowerOfTwo(n - 16383);
    if (n < -16382)
        return PowerOfTwo(-16382) * PowerOfTwo(n + 16382);
    unsigned char bytes[sizeof(Extended)] = {};
    const std::uint64_t significand = 0x8000000000000000ULL;
    const auto exponent = static_cast<std::uint16_t>(n + 16383);
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &exponent, 2);
    Extended value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The biased exponent and the significand of an 80-bit number.
inline int BiasedExponent(Extended x) {
    unsigned char bytes[sizeof(Extended)] = {};
    std::memcpy(bytes, &x, sizeof x);
    std::uint16_t e = 0;
    std::memcpy(&e, bytes + 8, 2);
    return e & 0x7fff;
}

inline std::uint64_t Significand(Extended x) {
    std::uint64_t m = 0;
    std::memcpy(&m, &x, 8);
    return m;
}

} // namespace satrove::dx
