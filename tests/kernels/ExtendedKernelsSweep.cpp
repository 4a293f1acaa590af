// Built with SATROVE_CHECK_KERNELS: every kernel call whose fast path
// decides is compared with the slow path. Sweeps random arguments across
// each kernel's fast domain (uniform, and spread over the magnitudes) and
// fails on any difference, or on a slow path whose own test cannot decide.
//   extended_kernels_sweep [calls per kernel]

#include "points/ExtendedKernels.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace satrove;

namespace {

// A uniform draw in [-limit, limit] and a draw of random magnitude below it.
struct Draws {
    std::mt19937_64 Engine{20261218};

    Extended Uniform(Extended limit) {
        const auto bits = static_cast<Extended>(Engine() >> 1); // 63 bits
        const Extended u = bits * 0x1p-63L + static_cast<Extended>(Engine() & 0xffff) * 0x1p-79L;
        return (2 * u - 1) * limit;
    }

    Extended Spread(Extended limit) {
        Extended x = Uniform(limit);
        const int shift = static_cast<int>(Engine() % 40);
        for (int i = 0; i < shift; ++i)
            x *= 0.5L;
        return x;
    }
};

} // namespace

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::atol(argv[1]) : 100000;
    if (!kernels::ArithmeticAsAssumed()) {
        std::fprintf(stderr, "the processor does not round 64-bit significands to nearest\n");
        return 2;
    }
    Draws d;
    volatile Extended sink = 0;
    for (long i = 0; i < calls; ++i) {
        Extended s = 0, c = 0;
        const Extended angle = i % 2 ? d.Uniform(16) : d.Spread(16);
        sink = sink + kernels::Sin(angle) + kernels::Cos(d.Uniform(16));
        kernels::SinCos(i % 2 ? d.Uniform(16) : d.Spread(2), s, c);
        sink = sink + s + c;
        sink = sink + kernels::Tan(i % 2 ? d.Uniform(2) : d.Spread(1.6L));
        sink = sink + kernels::Exp(i % 2 ? d.Uniform(2) : d.Spread(2));
        sink = sink + kernels::Sinh(i % 2 ? d.Uniform(2) : d.Spread(2));
        sink = sink + kernels::Cosh(i % 2 ? d.Uniform(2) : d.Spread(2));
        kernels::SinhCosh(i % 2 ? d.Uniform(2) : d.Spread(1), s, c);
        sink = sink + s + c;
        const Extended a = d.Spread(1);
        sink = sink + kernels::Atan(i % 3 == 0 ? 1 / a : a) + kernels::Atan(d.Uniform(4));
        sink = sink + kernels::Asin(i % 2 ? d.Uniform(1) : d.Spread(1));
    }
    const kernels::CheckCounts counts = kernels::CheckCountsSoFar();
    std::printf("calls %lld, slow path %lld (%.3f %%), fast differing from slow %lld, slow undecided %lld\n",
                counts.Calls, counts.SlowCalls,
                counts.Calls ? 100.0 * static_cast<double>(counts.SlowCalls) / static_cast<double>(counts.Calls) : 0.0,
                counts.Mismatches, counts.Undecided);
    if (counts.Calls == 0) {
        std::fprintf(stderr, "the kernels were not built with the check\n");
        return 1;
    }
    return counts.Mismatches == 0 && counts.Undecided == 0 ? 0 : 1;
}
