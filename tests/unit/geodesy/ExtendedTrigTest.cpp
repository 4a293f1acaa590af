#include "geodesy/ExtendedTrig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace satrove;

// The fast reduction must agree with the library to the last bit or two over
// the angles the projections use, quadrant boundaries included.
TEST(ExtendedTrig, AgreesWithTheLibraryToTheLastBits) {
    const Extended pio2 = std::numbers::pi_v<Extended> / 2;
    // Error in units of the last bit of the larger value, counted at least
    // at 1/4 (near a zero of sine or cosine the absolute error is what counts).
    auto ulps = [](Extended a, Extended b) {
        const Extended scale = std::max({std::fabs(a), std::fabs(b), Extended(0.25)});
        return std::fabs(a - b) / (scale * std::numeric_limits<Extended>::epsilon());
    };
    Extended worst = 0;
    Extended worstTan = 0;
    for (int i = -200000; i <= 200000; ++i) {
        const Extended x = i * 0.0000625L; // -12.5 .. 12.5 rad
        worst = std::max({worst, ulps(trig::Sin(x), std::sin(x)), ulps(trig::Cos(x), std::cos(x))});
        if (std::fabs(std::cos(x)) > 1e-3L)
            worstTan = std::max(worstTan, ulps(trig::Tan(x), std::tan(x)));
    }
    for (int k = -8; k <= 8; ++k) {
        for (const Extended d : {-1e-12L, 0.0L, 1e-12L}) {
            const Extended x = k * pio2 + d + pio2 / 2;
            worst = std::max({worst, ulps(trig::Sin(x), std::sin(x)), ulps(trig::Cos(x), std::cos(x))});
        }
    }
    EXPECT_LE(worst, 1.5L);
    EXPECT_LE(worstTan, 4.0L);
    EXPECT_EQ(trig::Sin(1e30L), std::sin(1e30L));
}

TEST(ExtendedTrig, HyperbolicPairAgreesWithTheLibrary) {
    auto ulps = [](Extended a, Extended b) {
        return std::fabs(a - b) / (std::max(std::fabs(a), std::fabs(b)) * std::numeric_limits<Extended>::epsilon());
    };
    Extended worst = 0;
    for (int i = -100000; i <= 100000; ++i) {
        const Extended x = i * 0.00001L; // -1 .. 1, across the half-ln 2 switch
        Extended c = 0;
        Extended s = 0;
        trig::CoshSinh(x, c, s);
        worst = std::max({worst, ulps(c, std::cosh(x)), x == 0 ? Extended(0) : ulps(s, std::sinh(x))});
    }
    EXPECT_LE(worst, 1.0L);
    Extended c = 0;
    Extended s = 0;
    trig::CoshSinh(0.0L, c, s);
    EXPECT_EQ(c, 1.0L);
    EXPECT_EQ(s, 0.0L);
}
