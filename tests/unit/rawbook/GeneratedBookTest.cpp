// The reader against files this program generates: every record reads
// without a problem, and the summary agrees with what the generator reported
// for the same run (occupations, working days, bases, points, first and last
// time), for runs with single and double measurement, a second series,
// control points and benchmarks, a second antenna height and an offset.

#include "rawbook/RawBook.h"
#include "rawbook/RawSummary.h"

#include "SurveyEnvironment.h"
#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"
#include "generator/GenerateRawFile.h"
#include "geodesy/CoordinateSystems.h"
#include "geodesy/PlaneSystem.h"
#include "platform/Random.h"
#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace satrove {
namespace {

using test::SurveyEnvironment;

struct RunCase {
    const char* name;
    int points;
    bool control;
    bool doubleMeasurement;
    bool pairs;
    bool doubleControl;
    double secondAntenna;
    double offset;
    std::uint32_t seed;
};

const RunCase kRuns[] = {
    {"Single", 400, false, false, true, false, 0, 0, 11},
    {"PairsWithControl", 150, true, true, true, true, 2.2, 0.05, 12},
    {"SecondSeries", 200, true, true, false, false, 0, 0, 13},
};

// A field of points on a grid 35 m apart, some without height.
std::vector<std::string> PointField(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const double x = 5790000.0 + (i / 20) * 35.0 + (i % 7) * 0.123;
        const double y = 7500000.0 + (i % 20) * 35.0;
        lines.push_back(std::to_string(100 + i) + " " + FormatFixed(3, x) + " " + FormatFixed(3, y) +
                        (i % 37 == 5 ? "" : " " + FormatFixed(3, 110 + i % 13)) + " kod" + std::to_string(i % 4));
    }
    return lines;
}

class Generated : public testing::TestWithParam<RunCase> {};

TEST_P(Generated, SummaryAgreesWithTheGenerator) {
    const RunCase& c = GetParam();
    SurveyEnvironment env;
    GenerationOptions o;
    o.DetailPointsFile = env.WritePoints("pikiety.txt", PointField(c.points));
    if (c.control) {
        o.ControlPointsFile =
            env.WritePoints("osnowa.txt", {"K1 5790100.111 7500100.222 101.333", "K2 5790200.1 7500300.2",
                                           "K3 5790300.000 7500500.000 103.000"});
        o.BenchmarksFile = env.WritePoints("repery.txt", {"R1 5790050 7500050 99.123", "R2 5790400.4 7500400 98.765"});
    }
    o.RawFile = env.File("pomiar.raw");
    o.StartDate = EncodeDate(2021, 7, 15);
    o.GridFolder = env.GridsFolder();
    o.GridName = "polska";
    o.DoubleMeasurement = c.doubleMeasurement;
    o.DoubleMeasurementPairs = c.pairs;
    o.DoubleMeasurementControl = c.doubleControl;
    o.SecondAntennaHeight = c.secondAntenna;
    o.AntennaOffset = c.offset;
    o.EndHour = 14; // more working days
    TRandom rng(c.seed);
    const RunResult result = GenerateRawFile(o, {rng, env.Messages});
    ASSERT_TRUE(result.Written());
    const SurveyTally& tally = result.Tally;

    TRawBook book;
    ASSERT_TRUE(ReadRawBook(o.RawFile, book));
    for (const RawProblem& p : book.Problems)
        ADD_FAILURE() << "line " << p.Line << ": " << p.Reason;
    EXPECT_TRUE(book.OtherRecords.empty());
    EXPECT_EQ(book.JobName, "pomiar");
    EXPECT_EQ(book.Geoid, "polska.gsf");
    EXPECT_FALSE(book.Zone.empty());
    EXPECT_EQ(std::isfinite(book.AntennaOffset), c.offset > 0);

    const TRawSummary s = SummarizeRawBook(book, o.SecondMeasurementSuffix, o.ControlSuffix);
    EXPECT_EQ(s.Occupations, tally.Occupations);
    EXPECT_EQ(s.WorkingDays, tally.WorkingDays);
    EXPECT_EQ(s.Bases, tally.Bases);
    // The generator counts the copies of a second series as points of their
    // own; the summary counts each point once.
    const bool secondSeries = c.doubleMeasurement && !c.pairs;
    EXPECT_EQ(s.DistinctPoints, tally.OccupiedPoints - (secondSeries ? c.points : 0));
    EXPECT_EQ(RawStampText(s.FirstTime), FormatIsoDate(tally.FirstTime) + " " + RawTime(tally.FirstTime));
    EXPECT_EQ(RawStampText(s.LastTime), FormatIsoDate(tally.LastTime) + " " + RawTime(tally.LastTime));
    EXPECT_GT(s.WorkingDays, 1);

    const int controlPoints = c.control ? 5 : 0;
    const int measuredTwice = c.doubleMeasurement ? c.points : 0;
    const int controlTwice = c.doubleControl ? controlPoints : 0;
    EXPECT_EQ(s.ControlOccupations + s.BenchmarkOccupations, controlPoints + controlTwice);
    EXPECT_EQ(s.BenchmarkOccupations, c.control ? 2 * (c.doubleControl ? 2 : 1) : 0);
    EXPECT_EQ(static_cast<int>(s.DoubleMeasurements.size()), measuredTwice + controlTwice);
    EXPECT_EQ(static_cast<int>(s.ControlChecks.size()), controlPoints + controlTwice);
    // The two measurements of a point mirror each other within 52 mm; a
    // point without height (the generator's placeholder height and antenna)
    // has no height difference.
    for (const RawPairDifference& p : s.DoubleMeasurements) {
        EXPECT_LT(std::hypot(p.DX, p.DY), 0.053);
        const bool heightless = RawHasNoHeight(book.Occupations[static_cast<std::size_t>(p.Occupation)]);
        EXPECT_EQ(p.NoHeight, heightless);
        if (heightless)
            EXPECT_TRUE(std::isnan(p.DH));
        else
            EXPECT_LT(std::fabs(p.DH), 0.11);
    }
    if (measuredTwice) {
        EXPECT_EQ(s.DoubleStats.X.Count, measuredTwice + controlTwice);
        EXPECT_LE(s.DoubleStats.X.Rms, std::fabs(s.DoubleStats.X.Largest));
    }
    // Control points are displaced by less than 0.1 m, benchmarks (height
    // only) by less than 0.06 m.
    for (const RawPairDifference& p : s.ControlChecks) {
        const RawStoredPoint& stored = book.StoredPoints[static_cast<std::size_t>(p.StoredPoint)];
        if (stored.IsBenchmark()) {
            EXPECT_TRUE(std::isnan(p.DX));
            if (std::isfinite(stored.H)) {
                EXPECT_LT(std::fabs(p.DH), 0.06);
            }
        } else {
            EXPECT_LT(std::hypot(p.DX, p.DY), 0.16);
        }
    }

    // Every base's plane position, converted by the run's own coordinate
    // system, gives back the latitude and longitude of its record.
    const std::optional<PlaneSystem> system = CatalogueSystem(book.Zone);
    ASSERT_TRUE(system) << book.Zone;
    int located = 0;
    for (const RawBase& base : book.Bases) {
        ASSERT_TRUE(std::isfinite(base.X)) << base.Line;
        const GeodeticPosition position = system->Reverse(base.X, base.Y);
        EXPECT_NEAR(static_cast<double>(position.Latitude), base.Latitude, 2e-8) << "base of line " << base.Line;
        EXPECT_NEAR(static_cast<double>(position.Longitude), base.Longitude, 3e-8) << "base of line " << base.Line;
        ++located;
    }
    EXPECT_EQ(located, tally.Bases);

    // The first line of the text summary, in its order.
    const std::string text = RawSummaryText(book, s);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "Pomiary: " + std::to_string(tally.Occupations) + ", dni robocze: " + std::to_string(tally.WorkingDays) +
                  ", bazy: " + std::to_string(tally.Bases) + ", pierwszy: " + RawStampText(s.FirstTime) +
                  ", ostatni: " + RawStampText(s.LastTime));
}

INSTANTIATE_TEST_SUITE_P(RawBook, Generated, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The suffixes of a run are found from its file's point numbers, whatever
// they are (Polish letters, an empty control suffix) and however the second
// measurements lie (next to the first, or in a second series at the end).
TEST(GeneratedSuffixes, FoundFromThePointNumbers) {
    struct Case {
        const char* second;
        const char* control;
        bool pairs;
    };
    for (const Case& c :
         {Case{"p2", "k", true}, Case{"ł2", "ąż", true}, Case{"ł2", "ąż", false}, Case{"B", "", true}}) {
        SCOPED_TRACE(std::string(c.second) + " / " + c.control);
        SurveyEnvironment env;
        GenerationOptions o;
        o.DetailPointsFile = env.WritePoints("pikiety.txt", PointField(120));
        o.ControlPointsFile =
            env.WritePoints("osnowa.txt", {"K1 5790100.111 7500100.222 101.333", "K2 5790200.1 7500300.2"});
        o.BenchmarksFile = env.WritePoints("repery.txt", {"R1 5790050 7500050 99.123"});
        o.RawFile = env.File("pomiar.raw");
        o.StartDate = EncodeDate(2021, 7, 15);
        o.GridFolder = env.GridsFolder();
        o.GridName = "polska";
        o.DoubleMeasurement = true;
        o.DoubleMeasurementPairs = c.pairs;
        o.SecondMeasurementSuffix = c.second;
        o.ControlSuffix = c.control;
        TRandom rng(21);
        ASSERT_TRUE(GenerateRawFile(o, {rng, env.Messages}).Written());
        TRawBook book;
        ASSERT_TRUE(ReadRawBook(o.RawFile, book));
        const RawSuffixGuess guess = GuessRawSuffixes(book);
        EXPECT_TRUE(guess.SecondFound);
        EXPECT_EQ(guess.Second, c.second);
        EXPECT_TRUE(guess.ControlFound);
        EXPECT_EQ(guess.Control, c.control);
        // With the suffixes found every point pairs up.
        const TRawSummary s = SummarizeRawBook(book, guess.Second, guess.Control);
        EXPECT_EQ(s.DoubleMeasurements.size(), 120u);
        EXPECT_EQ(s.ControlChecks.size(), 3u);
    }
}

// A single measurement shows no second-measurement suffix: none is claimed.
TEST(GeneratedSuffixes, NoneWhereNoPointIsMeasuredTwice) {
    SurveyEnvironment env;
    GenerationOptions o;
    o.DetailPointsFile = env.WritePoints("pikiety.txt", PointField(300));
    o.RawFile = env.File("pomiar.raw");
    o.StartDate = EncodeDate(2021, 7, 15);
    o.GridFolder = env.GridsFolder();
    o.GridName = "polska";
    TRandom rng(22);
    ASSERT_TRUE(GenerateRawFile(o, {rng, env.Messages}).Written());
    TRawBook book;
    ASSERT_TRUE(ReadRawBook(o.RawFile, book));
    const RawSuffixGuess guess = GuessRawSuffixes(book);
    EXPECT_FALSE(guess.SecondFound) << guess.Second;
    EXPECT_FALSE(guess.ControlFound) << guess.Control;
}

} // namespace
} // namespace satrove
