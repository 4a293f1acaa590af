// The observation simulator's figures and, above all, the order and number
// of its random draws: for a given seed the file must be the same on every
// run, so each test replays the generator by hand and compares.

#include "generator/ObservationSimulator.h"
#include "fieldbook/RawRecords.h"
#include "generator/MillimetreNoise.h"
#include "generator/RecordStream.h"

#include "SurveyRuns.h"
#include "TestSupport.h"
#include "geodesy/CoordinateSystems.h"
#include "geodesy/TGeoid.h"
#include "platform/Random.h"
#include "points/Extended.h"
#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <vector>

namespace satrove {
namespace {

using test::PointAt;
using test::SeedAfter;

// The generator the draws under test take; the program's own is never used.
TRandom gDraws;

// The next draws from `seed` as reals, without disturbing the test.
std::vector<double> Reals(std::uint32_t seed, int n) {
    // Reseeds the shared gDraws and leaves it n draws further on, so a test that still has to run
    // the code under test sets the seed again afterwards.
    gDraws.SetSeed(seed);
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back(gDraws.Random());
    return values;
}

TEST(RandomOffset, DrawsRadiusAzimuthHeightInThatOrder) {
    // The smallest and largest 32-bit seeds are among the cases, so the replay also covers the
    // ends of the seed's range.
    for (std::uint32_t seed : {0u, 1u, 123456789u, 0xFFFFFFFFu}) {
        const auto u = Reals(seed, 3);
        gDraws.SetSeed(seed);
        const PlaneOffset o = RandomOffset(gDraws, 100, 200, 50, 40);
        EXPECT_EQ(gDraws.Seed(), SeedAfter(seed, 3));
        const double r = 40 * u[0];
        const double az = 2 * std::numbers::pi * u[1];
        EXPECT_EQ(o.x, 100 + r * std::cos(az));
        EXPECT_EQ(o.y, 200 + r * std::sin(az));
        // The radius also widens the height's spread. With draws 0.5, 0.25 and 0.75, r is 20 and
        // the azimuth a quarter turn, so y grows by 20 and h becomes 50 + 0.25 x 0.3 = 50.075.
        EXPECT_EQ(o.h, 50 + (u[2] - 0.5) * (r / 100 + 0.1));
        // The third draw is at most 0.5 away from the middle, which halves r/100 + 0.1. At the
        // full radius of 40 the height moves by no more than 0.25.
        EXPECT_LE(std::abs(o.h - 50), r / 200 + 0.05);
    }
}

// The three calls share one state and one file, so their order fixes both the seeds checked in
// between and the order of the records compared at the end.
TEST(ChooseAntennaHeight, DrawsOnlyForASecondHeightOfAPointWithHeight) {
    test::TempDir dir;
    TRawFile file(dir.File("a.raw"));
    const TGeoid noGrid;
    TRecordStream records(file, PlaneSystem(ProjectionParameters{}), noGrid, 1);
    SurveyState state;
    state.Rng = &gDraws;
    state.Records = &records;
    state.AntennaHeight = 1.8;
    gDraws.SetSeed(42);
    ChooseAntennaHeight(state, PointAt(0, 0, 10), 0.0);
    EXPECT_EQ(gDraws.Seed(), 42u); // no second height: no draw
    ChooseAntennaHeight(state, PointAt(0, 0, NoValue), 2.2);
    EXPECT_EQ(gDraws.Seed(), 42u); // no height: 99.0 without a draw
    EXPECT_EQ(state.CurrentAntennaHeight, 99.0);
    ChooseAntennaHeight(state, PointAt(0, 0, 10), 2.2);
    EXPECT_EQ(gDraws.Seed(), SeedAfter(42, 1));
    file.Close();
    // Each call adds one AH record, even when no draw is made. The third one depends on the first
    // draw after seed 42: the second height is taken below 0.02, the usual 1.8 otherwise.
    EXPECT_EQ(test::ReadFile(dir.File("a.raw")),
              "AH,DCROVER,MA1.8000\r\nAH,DCROVER,MA99.0000\r\n" +
                  std::string(Reals(42, 1)[0] < 0.02 ? "AH,DCROVER,MA2.2000\r\n" : "AH,DCROVER,MA1.8000\r\n"));
}

TEST(DrawSatellites, FirstDrawOfAPass) {
    std::set<int> counts;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        // State and pass are new for every seed, so there are no earlier figures to keep and the
        // count is always drawn.
        SurveyState state;
        state.Rng = &gDraws;
        PassFigures pass;
        gDraws.SetSeed(seed);
        DrawSatellites(state, pass);
        counts.insert(pass.Satellites);
        const auto u = Reals(seed, 1);
        if (u[0] < 0.8) {
            EXPECT_EQ(pass.Satellites, 12);
            // 12 satellites: 1.6 when U1 < 0.9, else 1.5 when U2 < 0.8, else 1.6 + 0.1 x gDraws.Random(3).
            const auto v = Reals(seed, 3);
            // v[0] is the draw that chose the satellite count, so the PDOP draws start at v[1].
            // Draws of 0.5, 0.95 and 0.3 give 12 satellites and a PDOP of 1.5.
            if (v[1] < 0.9)
                EXPECT_EQ(pass.Pdop, 1.6);
            else if (v[2] < 0.8)
                EXPECT_EQ(pass.Pdop, 1.5);
            else
                EXPECT_TRUE(pass.Pdop == 1.6 || pass.Pdop == 1.7 || pass.Pdop == 1.6 + 0.1 * 2) << pass.Pdop;
        }
        EXPECT_GE(pass.Satellites, 8);
        EXPECT_LE(pass.Satellites, 12);
        EXPECT_EQ(state.PointsSinceSatelliteChange, 0);
    }
    // All five counts must turn up over the 400 seeds; the range checks alone would pass even if
    // one of them could no longer be drawn.
    EXPECT_EQ(counts, (std::set<int>{8, 9, 10, 11, 12}));
}

TEST(DrawSatellites, KeepTestStopsAtTheFirstFailure) {
    PassFigures pass;
    pass.Satellites = 10;
    pass.Pdop = 1.8;
    SurveyState state;
    state.Rng = &gDraws;
    // A counter at 0 fails before any draw: a redraw follows at once.
    state.PointsSinceSatelliteChange = 0;
    state.PointsSincePrecisionChange = 3;
    gDraws.SetSeed(7);
    // The expected change is drawn first and the seed set back, so DrawSatellites meets the same
    // number. Random(5) gives 0 to 4, a change of -2 to +2, and from 10 that stays within 8 to 12
    // without clamping.
    const std::uint32_t r = gDraws.Random(5);
    gDraws.SetSeed(7);
    DrawSatellites(state, pass);
    EXPECT_EQ(pass.Satellites, 10 + static_cast<int>(r) - 2);

    // Past five points gDraws.Random(4) + 1 can never reach the counter: one draw, then a redraw.
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        pass.Satellites = 12;
        state.PointsSinceSatelliteChange = 5;
        state.PointsSincePrecisionChange = 5;
        gDraws.SetSeed(seed);
        // Its value is thrown away: this is the keep draw that fails, and it has to be taken so
        // that the next draw is the one for the change.
        gDraws.Random(4);
        const int change = static_cast<int>(gDraws.Random(5)) - 2;
        gDraws.SetSeed(seed);
        DrawSatellites(state, pass);
        // Starting from 12 exercises the upper limit: a change of +2 would give 14 and is cut to
        // 12, while -2 gives 10.
        EXPECT_EQ(pass.Satellites, std::min(12, 12 + change));
        EXPECT_EQ(state.PointsSinceSatelliteChange, 0);
    }

    // Kept figures: exactly the two keep draws are made.
    int kept = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        pass.Satellites = 11;
        pass.Pdop = 1.7;
        // With the counter at 1, Random(4) + 1 always reaches it, so only the second draw decides
        // whether the figures are kept.
        state.PointsSinceSatelliteChange = 1;
        state.PointsSincePrecisionChange = 1;
        gDraws.SetSeed(seed);
        DrawSatellites(state, pass);
        // A redraw sets the counter back to 0, so a counter still at 1 marks a pass whose figures
        // were kept.
        if (state.PointsSinceSatelliteChange == 1) {
            ++kept;
            EXPECT_EQ(gDraws.Seed(), SeedAfter(seed, 2));
            EXPECT_EQ(pass.Satellites, 11);
        }
    }
    EXPECT_GT(kept, 100); // U >= 0.2 four times in five
}

TEST(DrawSatellites, CountsStayInRangeAndMoveByAtMostTwo) {
    SurveyState state;
    state.Rng = &gDraws;
    PassFigures pass;
    // Seeded once only: the 2000 passes run on from one another, with the state and figures
    // carried over as in a survey.
    gDraws.SetSeed(2021);
    int previous = 0;
    for (int i = 0; i < 2000; ++i) {
        DrawSatellites(state, pass);
        ASSERT_GE(pass.Satellites, 8);
        ASSERT_LE(pass.Satellites, 12);
        // Zero stands for no previous pass; the first count is drawn afresh and has nothing to be
        // compared with.
        if (previous) {
            ASSERT_LE(std::abs(pass.Satellites - previous), 2);
        }
        previous = pass.Satellites;
        // DrawSatellites does not count points itself, so the loop does it. At 4 the figures may
        // still be kept and the counter becomes 5; at 5 the keep test cannot pass, so the next
        // call resets it to 0.
        ++state.PointsSinceSatelliteChange;
        ++state.PointsSincePrecisionChange;
        ASSERT_LE(state.PointsSinceSatelliteChange, 5);
    }
}

TEST(DrawPrecision, FiguresByRowAndDrawOrder) {
    SurveyState state;
    state.Rng = &gDraws;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        for (int satellites : {8, 9, 10, 11, 12}) {
            PassFigures pass;
            pass.Satellites = satellites;
            gDraws.SetSeed(seed);
            const double u = gDraws.Random();
            const double r1 = gDraws.Random(3); // the first index draw of the row
            gDraws.SetSeed(seed);
            DrawPrecision(state, pass);
            // Three rows are told apart by the number of draws they use: one for 11 or 12
            // satellites with u below 0.85, two for 9 or 10 with u below 0.85, four for everything
            // else. With 8 satellites the last row applies whatever u is.
            const bool good = satellites >= 11 ? u < 0.85 : false;
            if (good) {
                EXPECT_EQ(pass.A, 0.01);
                EXPECT_EQ(pass.B, 0.01);
                EXPECT_EQ(pass.V, 0.02);
                EXPECT_EQ(gDraws.Seed(), SeedAfter(seed, 1));
            } else if (satellites >= 9 && satellites <= 10 && u < 0.85) {
                EXPECT_EQ(pass.A, 0.02);
                // r1 is 0, 1 or 2, so B comes out as about 0.01, 0.02 or 0.03 and may exceed A
                // here, unlike in the row below.
                EXPECT_EQ(pass.B, 0.02 + 0.01 * (r1 - 1));
                EXPECT_EQ(pass.V, 0.03);
                EXPECT_EQ(gDraws.Seed(), SeedAfter(seed, 2));
            } else {
                EXPECT_EQ(gDraws.Seed(), SeedAfter(seed, 4)); // U, then a, b, v
                EXPECT_GE(pass.B, 0.0);
                EXPECT_LE(pass.B, pass.A);
                EXPECT_GE(pass.V, satellites >= 11 ? 0.03 : 0.04);
            }
            EXPECT_EQ(state.PointsSincePrecisionChange, 0);
        }
    }
}

TEST(DrawPrecision, KeptFiguresNeedEveryTest) {
    SurveyState state;
    state.Rng = &gDraws;
    PassFigures pass;
    pass.Satellites = 12;
    // Never drawn in this pass (a is 0): redrawn even when the three draws say keep.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        state.PointsSincePrecisionChange = 1;
        // Cleared in every round, because the previous call has filled it in and a non-zero value
        // could then be kept.
        pass.A = 0;
        gDraws.SetSeed(seed);
        DrawPrecision(state, pass);
        EXPECT_NE(pass.A, 0);
        EXPECT_EQ(state.PointsSincePrecisionChange, 0);
    }
    // Seven points on, gDraws.Random(6) + 1 cannot reach the counter: always redrawn after one draw.
    state.PointsSincePrecisionChange = 7;
    gDraws.SetSeed(5);
    gDraws.Random(6);
    const double u = gDraws.Random();
    gDraws.SetSeed(5);
    DrawPrecision(state, pass);
    EXPECT_EQ(state.PointsSincePrecisionChange, 0);
    // The failed keep draw and u make two draws: with 12 satellites and u below 0.85 the figures
    // are fixed and need no further ones.
    if (u < 0.85) {
        EXPECT_EQ(gDraws.Seed(), SeedAfter(5, 2));
    }
}

TEST(MillimetreNoise, OnlyValuesWithAtMostTwoDecimals) {
    // 5612345.67 expects no noise although it is written with two decimals: its nearest double
    // lies just below, so a hundred times the value has a fraction close to 1 rather than close to
    // 0.
    struct Case {
        double value;
        bool noised;
    } cases[] = {
        {6543210.98, true},   {100.0, true},  {-12.5, true},    {5612345.67, false},
        {5612345.678, false}, {0.001, false}, {NoValue, false},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed : {1u, 99u, 31337u}) {
            double v = c.value;
            gDraws.SetSeed(seed);
            AddMillimetreNoise(gDraws, v);
            EXPECT_EQ(gDraws.Seed(), c.noised ? SeedAfter(seed, 1) : seed) << c.value;
            if (!c.noised) {
                EXPECT_EQ(v, c.value);
                continue;
            }
            // The noise is at most 4.95 mm before rounding, hence 5 mm after it. For 100.0 a draw
            // of 0.9 adds 3.96 mm and gives 100.004. The 1e-9 allows for the error of the
            // subtraction in doubles.
            EXPECT_LE(std::abs(v - c.value), 0.005 + 1e-9) << c.value;
            const double millimetres = v * 1000;
            EXPECT_EQ(millimetres, std::nearbyint(millimetres)) << FormatFixed(6, v);
        }
    }
}

// The noise as the library's floor and nearbyint give it: the values and
// the draws must come out the same, bit for bit, from the faster rounding.
double NoisedWithLibraryRounding(double value, std::uint32_t seed, std::uint32_t& seedAfter) {
    gDraws.SetSeed(seed);
    if (value != NoValue) {
        const Extended scaled = std::fabs(static_cast<Extended>(value)) * 100.0L;
        // The negated comparison matters for NaN and the infinities: their fraction is NaN, the
        // comparison is false, and the draw is still made. Written as "less than", it would skip
        // the draw and leave a different seed.
        if (!(scaled - std::floor(scaled) >= 0.00001L)) {
            const double r = gDraws.Random();
            value = static_cast<double>(std::nearbyint(static_cast<Extended>(value) * 1000.0L +
                                                       (static_cast<Extended>(r) - 0.5L) * 9.9L)) /
                    1000.0;
        }
    }
    seedAfter = gDraws.Seed();
    return value;
}

TEST(MillimetreNoise, SameAsWithTheLibraryRounding) {
    // Besides ordinary coordinates, the list holds both signs of zero, values whose scaled form
    // nears or passes the range of a 64-bit integer, the infinities, NaN and the smallest
    // denormal, where a faster rounding could part from the library's.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.005,
                                  -0.005,
                                  0.0149999,
                                  12.345,
                                  -12.34,
                                  99999999.99,
                                  -99999999.99,
                                  4.611686018427388e16,
                                  4.611686018427388e16 * 1.5,
                                  1e19,
                                  -1e30,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min(),
                                  NoValue};
    std::mt19937_64 generator(20210715);
    for (int i = 0; i < 100000; ++i) {
        const int decimals = i % 4;
        // Whole numbers within 100 million either side of zero, divided to give none to three
        // decimals in turn: 12345678 with three decimals becomes 12345.678. Values both with and
        // without noise are thus compared.
        const double whole = static_cast<double>(generator() % 200000000) - 100000000.0;
        const double scale = decimals == 0 ? 1.0 : decimals == 1 ? 10.0 : decimals == 2 ? 100.0 : 1000.0;
        values.push_back(whole / scale);
    }
    std::uint32_t seed = 1;
    std::size_t differing = 0;
    for (const double value : values) {
        // Gives each value its own seed, wrapping at 32 bits, and the same sequence on every run.
        seed = seed * 69069u + 1u;
        std::uint32_t expectedSeed = 0;
        const double expected = NoisedWithLibraryRounding(value, seed, expectedSeed);
        double v = value;
        gDraws.SetSeed(seed);
        AddMillimetreNoise(gDraws, v);
        // Comparing bytes tells -0.0 from 0.0, which == would call equal. NaN is checked by kind
        // only, since its bits may differ.
        const bool same = std::isnan(expected) ? std::isnan(v) : std::memcmp(&v, &expected, sizeof v) == 0;
        if (!same || gDraws.Seed() != expectedSeed) {
            // Every difference is counted, but only the first five are printed, so a general
            // failure does not flood the log.
            if (++differing <= 5)
                ADD_FAILURE() << FormatFixed(6, value) << " gives " << FormatFixed(6, v) << ", expected "
                              << FormatFixed(6, expected);
        }
    }
    EXPECT_EQ(differing, 0u);
}

} // namespace
} // namespace satrove
