#include "points/ExtendedKernels.h"

#include "points/DoubleExtended.h"
#include "points/ExtendedKernelTables.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#ifdef SATROVE_CHECK_KERNELS
#include <atomic>
#include <cstdio>
#endif

namespace satrove::kernels {
namespace {

using dx::Dx;
using dx::FastTwoSum;
using dx::TwoProd;
using dx::TwoSum;
namespace t = tables;

// Relative error bounds of the two paths (powers of two, so the product with
// a result is exact). Each lies well above the largest error found: the fast
// paths' errors stay below 2^-76, the slow paths' below 2^-122.
constexpr Extended kFastBound = 0x1p-72L;
constexpr Extended kFastBoundTan = 0x1p-70L;
constexpr Extended kSlowBound = 0x1p-116L;

// Adding and removing 1.5 * 2^63 rounds a value below 2^62 in magnitude to
// the nearest integer.
constexpr Extended kRoundingShift = 0x1.8p63L;
inline Extended Nearest(Extended v) { return (v + kRoundingShift) - kRoundingShift; }

// The nearest integer to v (|v| < 2^31) from the low bits of the shifted
// significand: converting an extended value to an integer directly makes
// the compiler switch the processor's rounding mode twice, which costs more
// than a kernel's arithmetic.
inline int NearestInt(Extended v) {
    const Extended shifted = v + kRoundingShift;
    return static_cast<int>(static_cast<std::uint32_t>(dx::Significand(shifted)));
}

inline Dx FromPair(const t::Pair& p) { return {p.Hi, p.Lo}; }

// The series' higher coefficients rounded to double: their terms lie below
// 2^-26 of a fast path's result, so the rounding stays below 2^-79 of it,
// and a double loads and multiplies faster than an extended number.
template <std::size_t N> constexpr std::array<double, N> Doubles(const t::Pair (&pairs)[N]) {
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<double>(pairs[i].Hi);
    return out;
}
constexpr auto kInverseFactorialDouble = Doubles(t::kInverseFactorial);
constexpr auto kInverseOddDouble = Doubles(t::kInverseOdd);

#ifdef SATROVE_CHECK_KERNELS
std::atomic<long long> gCalls{0}, gSlowCalls{0}, gMismatches{0}, gUndecided{0};
#endif

// Ziv's test: v (normalised, v.Hi the nearest number to v) is within
// bound * |v| of the exact value; answers whether every value in that
// interval rounds to v.Hi.
inline bool Decided(Dx v, Extended bound) {
    const Extended e = std::fabs(v.Hi) * bound;
    return v.Hi + (v.Lo + e) == v.Hi + (v.Lo - e);
}

// The slow path's rounding: its test fails only on inputs whose exact
// result lies within 2^-116 relative of a midpoint, none of them known.
inline Extended SlowRounded(Dx v) {
    v = FastTwoSum(v.Hi, v.Lo);
#ifdef SATROVE_CHECK_KERNELS
    if (!Decided(v, kSlowBound))
        ++gUndecided;
#endif
    return v.Hi;
}

// The correct rounding of h + m + tail with h + m exact and normalised and
// |tail| far below the last place of m: only when m lies exactly halfway
// between the neighbours of h does the tail (or, when it is 0, its sign
// `direction`) decide.
Extended RoundThree(Extended h, Extended m, Extended tail, Extended direction) {
    for (int pass = 0; pass < 2; ++pass) {
        const Dx s = TwoSum(m, tail);
        const Dx n = FastTwoSum(h, s.Hi);
        h = n.Hi;
        m = n.Lo;
        tail = s.Lo;
    }
    if (m == 0)
        return h;
    // The gap to the neighbour on m's side; halfway is half of it.
    const bool powerOfTwo = dx::Significand(h) == 0x8000000000000000ULL;
    const bool towardZero = (m < 0) == (h > 0);
    Extended gap = dx::PowerOfTwo(dx::BiasedExponent(h) - 16383 - 63);
    if (powerOfTwo && towardZero)
        gap /= 2;
    if (std::fabs(m) * 2 != gap)
        return h + m;
    const Extended decider = tail != 0 ? tail : direction;
    if ((decider > 0) == (m > 0))
        return h + 2 * m;
    return h;
}

// ------------------------------------------------------------ circular

struct Reduced {
    Dx R;         // x - k pi/2
    int Quadrant; // k mod 4
};

// Fast reduction for |x| <= 16: k has at most 4 bits, k * piece is exact,
// and x - k * first piece is exact.
[[gnu::always_inline]] inline Reduced ReduceFast(Extended x) {
    const int ki = NearestInt(x * t::kTwoOverPi);
    const auto k = static_cast<Extended>(ki);
    const int q = ki & 3;
    const Extended r1 = x - k * t::kHalfPiPieces[0];
    Dx r = TwoSum(r1, -(k * t::kHalfPiPieces[1]));
    r = dx::Add(r, -(k * t::kHalfPiPieces[2]));
    r.Lo -= k * t::kHalfPiPieces[3];
    return {FastTwoSum(r.Hi, r.Lo), q};
}

// Slow reduction, exact to far below the last bit of r for |x| < 2^62: k
// is split into two halves of at most 31 bits, each product with a 32-bit
// piece exact, and the pieces carry pi/2 to 320 bits.
Reduced ReduceSlow(Extended x) {
    const Extended k = Nearest(x * t::kTwoOverPi);
    const Extended kh = Nearest(k * 0x1p-31L) * 0x1p31L;
    const Extended kl = k - kh;
    Dx r{x, 0};
    for (const Extended piece : t::kHalfPiPieces) {
        r = dx::Add(r, -(kh * piece));
        r = dx::Add(r, -(kl * piece));
    }
    const auto q = static_cast<int>(dx::Significand(k + kRoundingShift) & 3);
    return {r, q};
}

struct SinCosPair {
    Dx S;
    Dx C;
};

// sin and cos of a reduced argument (|r| <= pi/4 + a little) from the table
// at j/64 and short series for the remainder, in long double beyond the
// leading terms; relative error below 2^-76.
enum class Part { Both, Sine, Cosine };

template <Part Wanted = Part::Both> [[gnu::always_inline]] inline SinCosPair SinCosFast(Dx r) {
    const bool negative = r.Hi < 0;
    if (negative)
        r = dx::Neg(r);
    const int j = NearestInt(r.Hi * 64);
    const Extended th = r.Hi - static_cast<Extended>(j) * 0.015625L;
    const Extended tl = r.Lo;
    const Extended t2 = th * th;
    const auto f = [](int n) { return static_cast<Extended>(kInverseFactorialDouble[n]); };
    const Extended ps = th * t2 * (-t::kInverseFactorial[3].Hi + t2 * (f(5) + t2 * (-f(7) + t2 * (f(9) - t2 * f(11)))));
    const Extended sinTail = tl + ps - tl * t2 * 0.5L; // sin t = th + sinTail
    // cos t = 1 + cm1: t^2/2 is below 2^-15, so cm1 in long double is within
    // 2^-78 of the result without an exact square.
    const Extended cm1 = t2 * (-0.5L + t2 * (f(4) + t2 * (-f(6) + t2 * (f(8) - t2 * f(10))))) - th * tl;
    const Dx S = FromPair(t::kSinTable[j]);
    const Dx C = FromPair(t::kCosTable[j]);

    // The one exact product, C th or S th, from the factors' 32-bit halves:
    // the product of the leading halves is exact, the rest lies below 2^-32
    // of it.
    const Dx ts = dx::Split(th);
    SinCosPair out;
    if constexpr (Wanted != Part::Cosine) {
        const Dx cs = dx::Split(C.Hi);
        const Dx s0 = FastTwoSum(S.Hi, cs.Hi * ts.Hi); // |C th| < 1/128 <= S unless S = 0
        const Extended rest = cs.Lo * ts.Hi + C.Hi * ts.Lo;
        const Extended tail = s0.Lo + rest + S.Lo + S.Hi * cm1 + C.Hi * sinTail + C.Lo * th;
        out.S = FastTwoSum(s0.Hi, tail);
    }
    if constexpr (Wanted != Part::Sine) {
        const Dx ss = dx::Split(S.Hi);
        const Dx c0 = FastTwoSum(C.Hi, -(ss.Hi * ts.Hi));
        const Extended rest = ss.Lo * ts.Hi + S.Hi * ts.Lo;
        const Extended tail = c0.Lo - rest + C.Lo + C.Hi * cm1 - S.Hi * sinTail - S.Lo * th;
        out.C = FastTwoSum(c0.Hi, tail);
    }
    if (negative)
        out.S = dx::Neg(out.S);
    return out;
}

// The same in double-extended throughout; relative error below 2^-122.
SinCosPair SinCosSlow(Dx r) {
    const bool negative = r.Hi < 0;
    if (negative)
        r = dx::Neg(r);
    int j = NearestInt(r.Hi * 64);
    if (j > 52)
        j = 52;
    const Dx tt = dx::Add(r, -static_cast<Extended>(j) * 0.015625L);
    const Dx t2 = dx::Mul(tt, tt);
    // sin t = t (1 - t^2/3! + t^4/5! - ...) to t^15, cos t = 1 - t^2/2! + ... to t^16.
    const auto term = [](int n) {
        const Dx c = FromPair(t::kInverseFactorial[n]);
        return (n / 2) % 2 == 0 ? c : dx::Neg(c);
    };
    Dx ps = term(15);
    Dx pc = term(16);
    for (int n = 7; n-- > 0;) {
        ps = dx::Add(dx::Mul(ps, t2), term(2 * n + 1));
        pc = dx::Add(dx::Mul(pc, t2), term(2 * n));
    }
    const Dx sinT = dx::Mul(tt, ps);
    const Dx cosT = pc;
    const Dx S = FromPair(t::kSinTable[j]);
    const Dx C = FromPair(t::kCosTable[j]);
    SinCosPair out;
    out.S = dx::Add(dx::Mul(S, cosT), dx::Mul(C, sinT));
    out.C = dx::Sub(dx::Mul(C, cosT), dx::Mul(S, sinT));
    if (negative)
        out.S = dx::Neg(out.S);
    return out;
}

// sin and cos of x from those of the reduced argument and the quadrant.
SinCosPair ByQuadrant(const SinCosPair& p, int q) {
    switch (q) {
    case 0:
        return p;
    case 1:
        return {p.C, dx::Neg(p.S)};
    case 2:
        return {dx::Neg(p.S), dx::Neg(p.C)};
    default:
        return {dx::Neg(p.C), p.S};
    }
}

SinCosPair SinCosSlowOf(Extended x) {
    const Reduced red = ReduceSlow(x);
    return ByQuadrant(SinCosSlow(red.R), red.Quadrant);
}

constexpr Extended kSinCosFastLimit = 16;
constexpr Extended kTanFastLimit = 2;
constexpr Extended kReductionLimit = 0x1p62L;
constexpr Extended kTiny = 0x1p-32L;

// 1 + sign x^2/2 + x^4/24 rounded, for 2^-33 <= |x| < 2^-30, where the
// first two terms can lie exactly halfway between two numbers.
Extended OnePlusHalfSquare(Extended x, Extended sign) {
    const Dx sq = TwoProd(x, x);
    const Dx h = TwoSum(1.0L, sign * 0.5L * sq.Hi);
    const Dx m = TwoSum(h.Lo, sign * 0.5L * sq.Lo);
    const Dx n = FastTwoSum(h.Hi, m.Hi);
    const Extended quartic = sq.Hi * sq.Hi / 24;
    return RoundThree(n.Hi, n.Lo, m.Lo + quartic, quartic);
}

#ifdef SATROVE_CHECK_KERNELS
void Compare(const char* name, Extended x, Extended fast, Extended slow) {
    ++gCalls;
    if (fast == slow || (fast != fast && slow != slow))
        return;
    if (++gMismatches <= 20)
        std::fprintf(stderr, "%s(%La): fast %La, slow %La\n", name, x, fast, slow);
}
#define SATROVE_KERNEL_CHECK(name, x, fast, slow) Compare(name, x, fast, slow)
#define SATROVE_KERNEL_SLOW() (++gCalls, ++gSlowCalls)
#else
#define SATROVE_KERNEL_CHECK(name, x, fast, slow) static_cast<void>(0)
#define SATROVE_KERNEL_SLOW() static_cast<void>(0)
#endif

// ---------------------------------------------------------- exponential

// exp x = M 2^m: M near [1, 2) as a pair, relative error below 2^-76 for
// |x| <= 16 (fast) or 2^-122 (slow, |x| < 11400).
struct Scaled {
    Dx M;
    int Exponent;
};

[[gnu::always_inline]] inline Scaled ExpFast(Extended x) {
    const int ki = NearestInt(x * t::kSixtyFourOverLn2);
    const auto k = static_cast<Extended>(ki);
    const int j = ki & 63;
    const int m = (ki - j) / 64;
    const Extended r1 = x - k * t::kLn2Over64Pieces[0];
    Dx r = TwoSum(r1, -(k * t::kLn2Over64Pieces[1]));
    r = dx::Add(r, -(k * t::kLn2Over64Pieces[2]));
    r.Lo -= k * t::kLn2Over64Pieces[3];
    r = FastTwoSum(r.Hi, r.Lo);
    const Extended rh = r.Hi;
    const Extended rl = r.Lo;
    const auto f = [](int n) { return static_cast<Extended>(kInverseFactorialDouble[n]); };
    // e^r - 1 = rh + tailE: |r| < 2^-7, so tailE (below 2^-15) in long
    // double is within 2^-78 of the result without an exact square.
    const Extended r2 = rh * rh;
    const Extended tailE =
        r2 * (0.5L + rh * (t::kInverseFactorial[3].Hi +
                           rh * (f(4) + rh * (f(5) + rh * (f(6) + rh * (f(7) + rh * (f(8) + rh * f(9)))))))) +
        (rl + rl * rh);
    const Dx T = FromPair(t::kExp2Table[j]);
    // T rh exactly from the factors' 32-bit halves, as for the sine.
    const Dx Ts = dx::Split(T.Hi);
    const Dx rs = dx::Split(rh);
    const Dx s0 = FastTwoSum(T.Hi, Ts.Hi * rs.Hi); // T >= 1 > |T rh|
    const Extended rest = Ts.Lo * rs.Hi + T.Hi * rs.Lo;
    const Extended tail = s0.Lo + rest + T.Lo + T.Hi * tailE + T.Lo * rh;
    return {FastTwoSum(s0.Hi, tail), m};
}

Scaled ExpSlow(Extended x) {
    const int ki = NearestInt(x * t::kSixtyFourOverLn2);
    const auto k = static_cast<Extended>(ki);
    const int j = ki & 63;
    const int m = (ki - j) / 64;
    Dx r{x, 0};
    for (const Extended piece : t::kLn2Over64Pieces)
        r = dx::Add(r, -(k * piece));
    // e^r = 1 + r Q, Q = sum r^(n-1)/n! for n = 1..14.
    Dx q = FromPair(t::kInverseFactorial[14]);
    for (int n = 13; n >= 1; --n)
        q = dx::Add(dx::Mul(q, r), FromPair(t::kInverseFactorial[n]));
    const Dx T = FromPair(t::kExp2Table[j]);
    return {dx::Add(T, dx::Mul(T, dx::Mul(r, q))), m};
}

// A rounded M scaled by 2^m (exact for a normal result); the exponents of
// the fast domain from a table.
constexpr Extended kSmallPowers[] = {0x1p-4L, 0x1p-3L, 0x1p-2L, 0x1p-1L, 1, 0x1p1L, 0x1p2L, 0x1p3L, 0x1p4L};
Extended ScaledValue(Extended rounded, int m) {
    if (m >= -4 && m <= 4)
        return rounded * kSmallPowers[m + 4];
    return rounded * dx::PowerOfTwo(m);
}

constexpr Extended kExpFastLimit = 2;
constexpr Extended kExpOverflow = 11357;
constexpr Extended kExpUnderflow = -11400;

Extended ExpSlowRounded(Extended x) {
    if (x > kExpOverflow)
        return std::numeric_limits<Extended>::infinity();
    if (x < kExpUnderflow)
        return 0;
    const Scaled e = ExpSlow(x);
    return ScaledValue(SlowRounded(e.M), e.Exponent);
}

// --------------------------------------------------------- hyperbolic

Dx ScaledPair(const Scaled& s) {
    const Extended p = ScaledValue(1, s.Exponent);
    return {s.M.Hi * p, s.M.Lo * p};
}

[[gnu::always_inline]] inline Dx QuickDivide(Dx a, Dx b) {
    // One division: qh within an ulp or so of the quotient is enough, as
    // the remainder corrects it.
    const Extended inv = 1 / b.Hi;
    const Extended qh = a.Hi * inv;
    const Dx p = TwoProd(qh, b.Hi);
    const Extended rem = (((a.Hi - p.Hi) - p.Lo) + a.Lo) - qh * b.Lo;
    return FastTwoSum(qh, rem * inv);
}

[[gnu::always_inline]] inline Dx QuickAdd(Dx a, Dx b) {
    Dx s = TwoSum(a.Hi, b.Hi);
    s.Lo += a.Lo + b.Lo;
    return FastTwoSum(s.Hi, s.Lo);
}

constexpr Extended kSeriesLimit = 0.25L;

// sinh x for |x| < 1/4 by its series; relative error below 2^-76.
[[gnu::always_inline]] inline Dx SinhSeriesFast(Extended x) {
    const auto f = [](int n) { return t::kInverseFactorial[n].Hi; };
    const Dx sq = TwoProd(x, x);
    Dx x3 = TwoProd(x, sq.Hi);
    x3.Lo += x * sq.Lo;
    const Dx sixth = FromPair(t::kInverseFactorial[3]);
    Dx t6 = TwoProd(x3.Hi, sixth.Hi);
    t6.Lo += x3.Lo * sixth.Hi + x3.Hi * sixth.Lo;
    const Extended x2 = sq.Hi;
    const Extended higher =
        x3.Hi * x2 * (f(5) + x2 * (f(7) + x2 * (f(9) + x2 * (f(11) + x2 * (f(13) + x2 * (f(15) + x2 * f(17)))))));
    const Dx s0 = FastTwoSum(x, t6.Hi);
    return FastTwoSum(s0.Hi, s0.Lo + t6.Lo + higher);
}

constexpr Extended kCoshSeriesLimit = 0.125L;

// cosh x for |x| < 1/8 by its series: 1 + x^2/2 exactly, the terms from
// x^4/24 (below 2^-16) in long double; relative error below 2^-78.
[[gnu::always_inline]] inline Dx CoshSeriesFast(Extended x) {
    const auto f = [](int n) { return static_cast<Extended>(kInverseFactorialDouble[n]); };
    const Dx sq = TwoProd(x, x);
    const Extended x2 = sq.Hi;
    const Extended higher =
        x2 * x2 * (t::kInverseFactorial[4].Hi + x2 * (f(6) + x2 * (f(8) + x2 * (f(10) + x2 * (f(12) + x2 * f(14))))));
    const Dx s0 = FastTwoSum(1.0L, 0.5L * sq.Hi);
    return FastTwoSum(s0.Hi, s0.Lo + (0.5L * sq.Lo + higher));
}

Dx SinhSeriesSlow(Extended x) {
    const Dx x2 = TwoProd(x, x);
    Dx p = FromPair(t::kInverseFactorial[25]);
    for (int n = 12; n-- > 0;)
        p = dx::Add(dx::Mul(p, x2), FromPair(t::kInverseFactorial[2 * n + 1]));
    return dx::Mul(p, x);
}

struct HyperbolicPair {
    Dx S;
    Dx C;
};

// sinh and cosh of a = |x| from e^a and e^-a.
[[gnu::always_inline]] inline HyperbolicPair FromExponential(const Scaled& e) {
    const Dx E = ScaledPair(e);
    const Dx inv = QuickDivide({1, 0}, E);
    const Dx sum = QuickAdd(E, inv);
    const Dx diff = QuickAdd(E, dx::Neg(inv));
    return {{diff.Hi * 0.5L, diff.Lo * 0.5L}, {sum.Hi * 0.5L, sum.Lo * 0.5L}};
}

HyperbolicPair FromExponentialSlow(const Scaled& e) {
    const Dx E = ScaledPair(e);
    const Dx inv = dx::Div({1, 0}, E);
    const Dx sum = dx::Add(E, inv);
    const Dx diff = dx::Sub(E, inv);
    return {{diff.Hi * 0.5L, diff.Lo * 0.5L}, {sum.Hi * 0.5L, sum.Lo * 0.5L}};
}

constexpr Extended kHyperbolicLarge = 64; // e^-a below 2^-180 of e^a

Extended SinhSlowRounded(Extended x) {
    const Extended a = std::fabs(x);
    Extended r = 0;
    if (a < kSeriesLimit) {
        r = SlowRounded(SinhSeriesSlow(a));
    } else if (a > kExpOverflow) {
        r = std::numeric_limits<Extended>::infinity();
    } else if (a > kHyperbolicLarge) {
        const Scaled e = ExpSlow(a);
        r = ScaledValue(SlowRounded(e.M), e.Exponent - 1);
    } else {
        r = SlowRounded(FromExponentialSlow(ExpSlow(a)).S);
    }
    return x < 0 ? -r : r;
}

Extended CoshSlowRounded(Extended x) {
    const Extended a = std::fabs(x);
    if (a > kExpOverflow)
        return std::numeric_limits<Extended>::infinity();
    if (a > kHyperbolicLarge) {
        const Scaled e = ExpSlow(a);
        return ScaledValue(SlowRounded(e.M), e.Exponent - 1);
    }
    return SlowRounded(FromExponentialSlow(ExpSlow(a)).C);
}

// ------------------------------------------------------------- inverse

// atan y for 0 <= y <= 1 (a pair), or pi/2 - atan y when inverted: the
// table at j/32 and the series of atan((y - c) / (1 + y c)).
[[gnu::always_inline]] inline Dx AtanFast(Dx y, bool inverted) {
    const int j = NearestInt(y.Hi * 32);
    const Extended c = static_cast<Extended>(j) * 0.03125L;
    const Extended numH = y.Hi - c;
    // 1 + y c: c has at most 6 bits, so the products with y's 32-bit halves
    // are exact.
    const Dx ys = dx::Split(y.Hi);
    Dx d = FastTwoSum(1.0L, ys.Hi * c);
    d.Lo += ys.Lo * c + y.Lo * c;
    d = FastTwoSum(d.Hi, d.Lo);
    const Extended inv = 1 / d.Hi;
    const Extended th = numH * inv;
    const Dx p = TwoProd(th, d.Hi);
    const Extended tl = ((((numH - p.Hi) - p.Lo) + y.Lo) - th * d.Lo) * inv;
    const Extended t2 = th * th;
    const auto o = [](int n) { return static_cast<Extended>(kInverseOddDouble[n]); };
    const Extended poly =
        th * t2 * (-t::kInverseOdd[1].Hi + t2 * (o(2) + t2 * (-o(3) + t2 * (o(4) + t2 * (-o(5) + t2 * o(6))))));
    const Dx A = FromPair(t::kAtanTable[j]);
    const Dx s0 = FastTwoSum(A.Hi, th); // |th| <= 1/64 < A unless A = 0
    Dx v = FastTwoSum(s0.Hi, s0.Lo + A.Lo + tl + poly - tl * t2);
    if (inverted) {
        Dx w = FastTwoSum(t::kHalfPi.Hi, -v.Hi);
        w.Lo += t::kHalfPi.Lo - v.Lo;
        v = FastTwoSum(w.Hi, w.Lo);
    }
    return v;
}

Dx AtanSlow(Dx y, bool inverted) {
    const int j = NearestInt(y.Hi * 32);
    const Extended c = static_cast<Extended>(j) * 0.03125L;
    const Dx num = dx::Add(y, -c);
    const Dx den = dx::Add(dx::Mul(y, c), 1.0L);
    const Dx tt = dx::Div(num, den);
    const Dx t2 = dx::Mul(tt, tt);
    // atan t = t (1 - t^2/3 + t^4/5 - ...), to t^25.
    Dx p = FromPair(t::kInverseOdd[12]);
    for (int n = 12; n-- > 0;) {
        const Dx cn = FromPair(t::kInverseOdd[n]);
        p = dx::Sub(cn, dx::Mul(p, t2));
    }
    Dx v = dx::Add(FromPair(t::kAtanTable[j]), dx::Mul(tt, p));
    if (inverted)
        v = dx::Sub(FromPair(t::kHalfPi), v);
    return v;
}

// |x| beyond which atan x rounds to pi/2.
constexpr Extended kAtanFlat = 0x1p66L;

struct AtanArgument {
    Dx Y;
    bool Inverted;
};

AtanArgument AtanReduce(Extended a) {
    if (a <= 1)
        return {{a, 0}, false};
    const Extended yh = 1 / a;
    const Dx p = TwoProd(yh, a);
    return {{yh, ((1 - p.Hi) - p.Lo) / a}, true};
}

// asin a for 0 <= a < 1 as atan(a / sqrt(1 - a^2)), or pi/2 - atan of the
// inverse quotient above 1/sqrt 2.
struct AsinArgument {
    Dx Num;
    Dx Den;
    bool Inverted;
};

AsinArgument AsinReduce(Extended a) {
    const Dx sq = TwoProd(a, a);
    Dx w = TwoSum(1.0L, -sq.Hi);
    w.Lo -= sq.Lo;
    w = FastTwoSum(w.Hi, w.Lo);
    const Dx s = dx::Sqrt(w);
    if (a <= s.Hi)
        return {{a, 0}, s, false};
    return {s, {a, 0}, true};
}

} // namespace

// ============================================================== kernels

Extended Sin(Extended x) {
    if (std::fabs(x) < kTiny)
        return x;
    if (std::fabs(x) <= kSinCosFastLimit) {
        // sin x is +-sin r in the even quadrants, +-cos r in the odd ones.
        const Reduced red = ReduceFast(x);
        Dx v = red.Quadrant & 1 ? SinCosFast<Part::Cosine>(red.R).C : SinCosFast<Part::Sine>(red.R).S;
        if (red.Quadrant & 2)
            v = dx::Neg(v);
        if (Decided(v, kFastBound)) {
            SATROVE_KERNEL_CHECK("Sin", x, v.Hi, SlowRounded(SinCosSlowOf(x).S));
            return v.Hi;
        }
    }
    SATROVE_KERNEL_SLOW();
    if (!(std::fabs(x) < kReductionLimit))
        return std::numeric_limits<Extended>::quiet_NaN();
    return SlowRounded(SinCosSlowOf(x).S);
}

Extended Cos(Extended x) {
    const Extended a = std::fabs(x);
    if (a < 0x1p-33L)
        return 1;
    if (a < 0x1p-30L)
        return OnePlusHalfSquare(x, -1);
    if (a <= kSinCosFastLimit) {
        // cos x is cos r, -sin r, -cos r, sin r in the quadrants 0 to 3.
        const Reduced red = ReduceFast(x);
        Dx v = red.Quadrant & 1 ? SinCosFast<Part::Sine>(red.R).S : SinCosFast<Part::Cosine>(red.R).C;
        if ((red.Quadrant + 1) & 2)
            v = dx::Neg(v);
        if (Decided(v, kFastBound)) {
            SATROVE_KERNEL_CHECK("Cos", x, v.Hi, SlowRounded(SinCosSlowOf(x).C));
            return v.Hi;
        }
    }
    SATROVE_KERNEL_SLOW();
    if (!(a < kReductionLimit))
        return std::numeric_limits<Extended>::quiet_NaN();
    return SlowRounded(SinCosSlowOf(x).C);
}

void SinCos(Extended x, Extended& sine, Extended& cosine) {
    const Extended a = std::fabs(x);
    if (a < 0x1p-30L || !(a <= kSinCosFastLimit)) {
        sine = Sin(x);
        cosine = Cos(x);
        return;
    }
    const Reduced red = ReduceFast(x);
    const SinCosPair p = ByQuadrant(SinCosFast(red.R), red.Quadrant);
    const bool sineDecided = Decided(p.S, kFastBound);
    const bool cosineDecided = Decided(p.C, kFastBound);
    if (sineDecided && cosineDecided) {
#ifdef SATROVE_CHECK_KERNELS
        const SinCosPair slow = SinCosSlowOf(x);
        Compare("SinCos.sin", x, p.S.Hi, SlowRounded(slow.S));
        Compare("SinCos.cos", x, p.C.Hi, SlowRounded(slow.C));
#endif
        sine = p.S.Hi;
        cosine = p.C.Hi;
        return;
    }
    SATROVE_KERNEL_SLOW();
    const SinCosPair slow = SinCosSlowOf(x);
    sine = sineDecided ? p.S.Hi : SlowRounded(slow.S);
    cosine = cosineDecided ? p.C.Hi : SlowRounded(slow.C);
}

Extended Tan(Extended x) {
    const Extended a = std::fabs(x);
    if (a < kTiny)
        return x;
    if (!(a < kReductionLimit))
        return std::numeric_limits<Extended>::quiet_NaN();
    Reduced red{};
    if (a <= kTanFastLimit) {
        red = ReduceFast(x);
        const SinCosPair p = SinCosFast(red.R);
        const Dx q = red.Quadrant & 1 ? dx::Neg(QuickDivide(p.C, p.S)) : QuickDivide(p.S, p.C);
        if (Decided(q, kFastBoundTan)) {
#ifdef SATROVE_CHECK_KERNELS
            const Reduced slowRed = ReduceSlow(x);
            const SinCosPair s = SinCosSlow(slowRed.R);
            const Dx sq = slowRed.Quadrant & 1 ? dx::Neg(dx::Div(s.C, s.S)) : dx::Div(s.S, s.C);
            Compare("Tan", x, q.Hi, SlowRounded(sq));
#endif
            return q.Hi;
        }
    }
    SATROVE_KERNEL_SLOW();
    red = ReduceSlow(x);
    const SinCosPair s = SinCosSlow(red.R);
    return SlowRounded(red.Quadrant & 1 ? dx::Neg(dx::Div(s.C, s.S)) : dx::Div(s.S, s.C));
}

Extended Exp(Extended x) {
    const Extended a = std::fabs(x);
    if (a <= 0x1p-65L)
        return 1;
    if (a < 0x1p-62L) {
        // e^x = 1 + x + x^2/2 + ...: only a tie of 1 + x needs the square.
        const Dx s = TwoSum(1.0L, x);
        return RoundThree(s.Hi, s.Lo, x * x * 0.5L, 1);
    }
    if (a <= kExpFastLimit) {
        const Scaled e = ExpFast(x);
        if (Decided(e.M, kFastBound)) {
            SATROVE_KERNEL_CHECK("Exp", x, ScaledValue(e.M.Hi, e.Exponent), ExpSlowRounded(x));
            return ScaledValue(e.M.Hi, e.Exponent);
        }
    }
    SATROVE_KERNEL_SLOW();
    if (x != x)
        return x;
    return ExpSlowRounded(x);
}

void SinhCosh(Extended x, Extended& sinh, Extended& cosh) {
    const Extended a = std::fabs(x);
    if (a < 0x1p-30L || !(a <= kExpFastLimit)) {
        sinh = Sinh(x);
        cosh = Cosh(x);
        return;
    }
    HyperbolicPair p;
    if (a < kCoshSeriesLimit) {
        p = {SinhSeriesFast(a), CoshSeriesFast(a)};
    } else {
        p = FromExponential(ExpFast(a));
        if (a < kSeriesLimit)
            p.S = SinhSeriesFast(a);
    }
    const Dx s = p.S;
    const bool sinhDecided = Decided(s, kFastBound);
    const bool coshDecided = Decided(p.C, kFastBound);
    const Extended sign = x < 0 ? -1 : 1;
#ifdef SATROVE_CHECK_KERNELS
    if (sinhDecided)
        Compare("SinhCosh.sinh", x, sign * s.Hi, SinhSlowRounded(x));
    if (coshDecided)
        Compare("SinhCosh.cosh", x, p.C.Hi, CoshSlowRounded(x));
    if (!sinhDecided || !coshDecided)
        SATROVE_KERNEL_SLOW();
#endif
    sinh = sinhDecided ? sign * s.Hi : SinhSlowRounded(x);
    cosh = coshDecided ? p.C.Hi : CoshSlowRounded(x);
}

Extended Sinh(Extended x) {
    const Extended a = std::fabs(x);
    if (a < kTiny)
        return x;
    if (a <= kExpFastLimit) {
        const Dx s = a < kSeriesLimit ? SinhSeriesFast(a) : FromExponential(ExpFast(a)).S;
        if (Decided(s, kFastBound)) {
            const Extended r = x < 0 ? -s.Hi : s.Hi;
            SATROVE_KERNEL_CHECK("Sinh", x, r, SinhSlowRounded(x));
            return r;
        }
    }
    SATROVE_KERNEL_SLOW();
    if (x != x)
        return x;
    return SinhSlowRounded(x);
}

Extended Cosh(Extended x) {
    const Extended a = std::fabs(x);
    if (a < 0x1p-33L)
        return 1;
    if (a < 0x1p-30L)
        return OnePlusHalfSquare(x, 1);
    if (a <= kExpFastLimit) {
        const Dx c = a < kCoshSeriesLimit ? CoshSeriesFast(a) : FromExponential(ExpFast(a)).C;
        if (Decided(c, kFastBound)) {
            SATROVE_KERNEL_CHECK("Cosh", x, c.Hi, CoshSlowRounded(x));
            return c.Hi;
        }
    }
    SATROVE_KERNEL_SLOW();
    if (x != x)
        return x;
    return CoshSlowRounded(x);
}

Extended Atan(Extended x) {
    const Extended a = std::fabs(x);
    if (a < kTiny || x != x)
        return x;
    const Extended sign = x < 0 ? -1 : 1;
    if (a > kAtanFlat)
        return sign * t::kHalfPi.Hi;
    const AtanArgument arg = AtanReduce(a);
    const Dx v = AtanFast(arg.Y, arg.Inverted);
    if (Decided(v, kFastBound)) {
        SATROVE_KERNEL_CHECK("Atan", x, sign * v.Hi, sign * SlowRounded(AtanSlow(arg.Y, arg.Inverted)));
        return sign * v.Hi;
    }
    SATROVE_KERNEL_SLOW();
    return sign * SlowRounded(AtanSlow(arg.Y, arg.Inverted));
}

Extended Asin(Extended x) {
    const Extended a = std::fabs(x);
    if (a < kTiny || x != x)
        return x;
    if (a > 1)
        return std::numeric_limits<Extended>::quiet_NaN();
    const Extended sign = x < 0 ? -1 : 1;
    if (a == 1)
        return sign * t::kHalfPi.Hi;
    const AsinArgument arg = AsinReduce(a);
    const Dx v = AtanFast(QuickDivide(arg.Num, arg.Den), arg.Inverted);
    if (Decided(v, kFastBound)) {
        SATROVE_KERNEL_CHECK("Asin", x, sign * v.Hi,
                             sign * SlowRounded(AtanSlow(dx::Div(arg.Num, arg.Den), arg.Inverted)));
        return sign * v.Hi;
    }
    SATROVE_KERNEL_SLOW();
    return sign * SlowRounded(AtanSlow(dx::Div(arg.Num, arg.Den), arg.Inverted));
}

bool ArithmeticAsAssumed() {
    // 1 + 3 * 2^-65 is 1 + 2^-63 only with 64-bit significands rounded to
    // nearest (53 bits or rounding down or toward zero give 1); the negated
    // sum is -(1 + 2^-63) only when not rounding up.
    volatile Extended one = 1;
    volatile Extended small = 0x3p-65L;
    const Extended up = one + small;
    const Extended down = -one - small;
    return up == 1 + 0x1p-63L && down == -(1 + 0x1p-63L);
}

ArithmeticError::ArithmeticError()
    : std::runtime_error("Błąd programu: procesor nie liczy liczb rozszerzonej precyzji z 64-bitową mantysą "
                         "zaokrąglaną do najbliższej, a bez tego wyniki zależałyby od komputera") {}

void RequireArithmeticAsAssumed() {
    if (!ArithmeticAsAssumed())
        throw ArithmeticError();
}

CheckCounts CheckCountsSoFar() {
    CheckCounts c;
#ifdef SATROVE_CHECK_KERNELS
    c.Calls = gCalls;
    c.SlowCalls = gSlowCalls;
    c.Mismatches = gMismatches;
    c.Undecided = gUndecided;
#endif
    return c;
}

} // namespace satrove::kernels
