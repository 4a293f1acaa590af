// The extended-precision kernels against the C library's functions, call by
// call, over arguments of the ranges the plane-to-geodetic conversion passes;
// and the conversion's formulas evaluated with each. Single-threaded: read
// the CPU column.
//   build/bin/bench_kernels --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include "geodesy/CoordinateSystems.h"
#include "geodesy/PlaneSystem.h"
#include "geodesy/QuasiStereographic.h"
#include "points/ExtendedKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

namespace {

using namespace satrove;

// The loop below wraps its index with a mask, which equals a modulo only for a power of two, so a
// new size must be one as well.
constexpr std::size_t kCount = 4096;

// The seed is fixed, so two calls with the same bounds return the same values, and a kernel and
// its library counterpart are timed on identical arguments.
std::vector<Extended> Arguments(Extended low, Extended high) {
    std::mt19937_64 engine(42);
    std::vector<Extended> values(kCount);
    // The shift leaves 53 random bits, and multiplying by 2^-53 scales them to at least 0 and
    // below 1. With bounds 1.6 and 7.8, a draw of one half gives 4.7.
    for (Extended& v : values)
        v = low + (high - low) * static_cast<Extended>(engine() >> 11) * 0x1p-53L;
    return values;
}

// F is a template argument, not a run-time pointer, so the compiler can call it directly or inline
// it. The arguments are drawn before the timed loop and cost nothing in the result.
template <Extended (*F)(Extended)> void Run(benchmark::State& state, Extended low, Extended high) {
    const std::vector<Extended> args = Arguments(low, high);
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(F(args[k++ & (kCount - 1)]));
    state.SetItemsProcessed(state.iterations());
}

// The standard functions are overloaded; each wrapper fixes the one signature that Run takes as
// its template argument.
Extended LibSin(Extended x) { return std::sin(x); }
Extended LibCos(Extended x) { return std::cos(x); }
Extended LibTan(Extended x) { return std::tan(x); }
Extended LibExp(Extended x) { return std::exp(x); }
Extended LibSinh(Extended x) { return std::sinh(x); }
Extended LibCosh(Extended x) { return std::cosh(x); }
Extended LibAtan(Extended x) { return std::atan(x); }
Extended LibAsin(Extended x) { return std::asin(x); }
Extended OwnSin(Extended x) { return kernels::Sin(x); }
Extended OwnCos(Extended x) { return kernels::Cos(x); }

// sin and cos: the multiples 2..8 of xi and chi (up to about 7.7 rad);
// tan: g; exp: eta'; sinh and cosh: 2..8 eta; atan: exp(eta') near 1;
// asin: cos g sin xi'.
#define SATROVE_KERNEL_BENCH(name, own, lib, low, high)                                                                \
    void BM_##name##_Kernel(benchmark::State& state) { Run<own>(state, low, high); }                                   \
    BENCHMARK(BM_##name##_Kernel)->Unit(benchmark::kNanosecond);                                                       \
    void BM_##name##_Library(benchmark::State& state) { Run<lib>(state, low, high); }                                  \
    BENCHMARK(BM_##name##_Library)->Unit(benchmark::kNanosecond);

// Both benchmarks of a pair get the same bounds and therefore the same arguments, so their times
// differ by the function called.
SATROVE_KERNEL_BENCH(Sin, OwnSin, LibSin, 1.6L, 7.8L)
SATROVE_KERNEL_BENCH(Cos, OwnCos, LibCos, 1.6L, 7.8L)
SATROVE_KERNEL_BENCH(Tan, kernels::Tan, LibTan, -0.1L, 0.1L)
SATROVE_KERNEL_BENCH(Exp, kernels::Exp, LibExp, -0.1L, 0.1L)
SATROVE_KERNEL_BENCH(Sinh, kernels::Sinh, LibSinh, -0.8L, 0.8L)
SATROVE_KERNEL_BENCH(Cosh, kernels::Cosh, LibCosh, -0.8L, 0.8L)
SATROVE_KERNEL_BENCH(Atan, kernels::Atan, LibAtan, 0.9L, 1.1L)
SATROVE_KERNEL_BENCH(Asin, kernels::Asin, LibAsin, 0.7L, 0.85L)

// The conversion's formulas with the C library's functions, called where
// the formulas name them, as the conversion calls the kernels.
GeodeticPosition ReverseWithLibrary(const ProjectionParameters& p, Extended x, Extended y) {
    // The false origin is removed before the scale is divided out; x is the northing here and y
    // the easting.
    Extended xs = (x - p.FalseNorthing) / p.ScaleFactor;
    Extended ys = (y - p.FalseEasting) / p.ScaleFactor;
    // This step works on lengths, so it has to come before the division by RectifyingRadius.
    if (p.QuasiStereographic)
        QuasiStereographicToGaussKrueger({p.SphereRadius, p.OriginNorthing}, xs, ys);
    const Extended xi = xs / p.RectifyingRadius;
    const Extended eta = ys / p.RectifyingRadius;
    const auto& c = p.InverseCoefficients;
    // The parentheses fix the order of the additions, with xi added last; regrouping them can
    // change the rounding of the result.
    const Extended xi1 =
        (((c[0] * std::sin(2 * xi) * std::cosh(2 * eta) + c[1] * std::sin(4 * xi) * std::cosh(4 * eta)) +
          c[2] * std::sin(6 * xi) * std::cosh(6 * eta)) +
         c[3] * std::sin(8 * xi) * std::cosh(8 * eta)) +
        xi;
    const Extended eta1 =
        (((c[0] * std::cos(2 * xi) * std::sinh(2 * eta) + c[1] * std::cos(4 * xi) * std::sinh(4 * eta)) +
          c[2] * std::cos(6 * xi) * std::sinh(6 * eta)) +
         c[3] * std::cos(8 * xi) * std::sinh(8 * eta)) +
        eta;
    // For eta1 = 0 this is 2 * atan(1) minus half of pi, which is zero: a point on the central
    // meridian.
    const Extended g = 2 * std::atan(std::exp(eta1)) - 1.5707963267948966192L;
    const Extended chi = std::asin(std::cos(g) * std::sin(xi1));
    const auto& q = p.LatitudeCoefficients;
    // Here the sum starts from chi and adds the corrections in turn, unlike the two series above.
    const Extended phi = (((chi + q[0] * std::sin(2 * chi)) + q[1] * std::sin(4 * chi)) + q[2] * std::sin(6 * chi)) +
                         q[3] * std::sin(8 * chi);
    const Extended lambda = std::atan(std::tan(g) / std::cos(xi1));
    GeodeticPosition position;
    position.Latitude = (phi * 180) / std::numbers::pi_v<Extended>;
    // CentralMeridian is added after the conversion from radians, so it must be in degrees.
    position.Longitude = (lambda * 180) / std::numbers::pi_v<Extended> + p.CentralMeridian;
    return position;
}

// Library is tested at compile time, so the timed loop carries no branch for choosing the variant.
template <bool Library> void BM_Conversion(benchmark::State& state) {
    const std::optional<PlaneSystem> system = CatalogueSystem("2000/7");
    if (!system) {
        state.SkipWithError("no system 2000/7 in the catalogue");
        return;
    }
    // Both variants draw the same 1024 points from this seed: x from 5429000 up to 6087000, y from
    // 7390000 up to 7610000.
    std::mt19937_64 engine(7);
    std::vector<std::pair<Extended, Extended>> points(1024);
    for (auto& [x, y] : points) {
        x = 5429000 + 658000 * static_cast<Extended>(engine() >> 11) * 0x1p-53L;
        y = 7390000 + 220000 * static_cast<Extended>(engine() >> 11) * 0x1p-53L;
    }
    std::size_t k = 0;
    for (auto _ : state) {
        // The mask 1023 belongs to the 1024 points above; change both together.
        const auto& [x, y] = points[k++ & 1023];
        if constexpr (Library)
            benchmark::DoNotOptimize(ReverseWithLibrary(system->Parameters(), x, y));
        else
            benchmark::DoNotOptimize(system->Reverse(x, y));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Conversion<false>)->Name("BM_Conversion_Kernels")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Conversion<true>)->Name("BM_Conversion_Library")->Unit(benchmark::kNanosecond);

} // namespace

// This expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
