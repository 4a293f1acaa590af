// Surveys of a few thousand points. Generated twice with the same seed, once
// with the survey loop's spatial index and once with the table's linear
// search, the two RAW files must be the same byte for byte. The quick check
// that a large list lies inside the geoid grid must still refuse a single
// point outside it.

#include "SurveyEnvironment.h"
#include "SurveyRuns.h"
#include "TestSupport.h"
#include "fieldbook/DateTime.h"
#include "generator/GenerateRawFile.h"
#include "platform/Random.h"
#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace satrove {
namespace {

using test::ReadFile;
using test::SurveyEnvironment;

// A site of scattered clusters, a regular 10 m lattice (many exact ties),
// a line of points and repeated positions; some two-decimal values (they get
// millimetre noise), some points without height.
std::vector<std::string> SitePoints(int count) {
    std::mt19937_64 rng(5776000);
    std::uniform_real_distribution<double> site(0, 3000);
    std::normal_distribution<double> spread(0, 15);
    std::vector<std::string> lines;
    double cx = 0, cy = 0;
    for (int i = 0; i < count; ++i) {
        double x = 0, y = 0;
        switch (i % 4) {
        case 0: // lattice
            x = 5776000.0 + (i / 4 % 40) * 10.0;
            y = 7502000.0 + (i / 160) * 10.0;
            break;
        case 1: // clusters
            if (i % 200 == 1) {
                cx = site(rng);
                cy = site(rng);
            }
            x = 5776000.0 + cx + spread(rng);
            y = 7502000.0 + cy + spread(rng);
            break;
        case 2: // a line
            x = 5777500.0 + i * 0.75;
            y = 7503000.0 + i * 0.5;
            break;
        default: // a position measured before
            x = 5776000.0 + (i % 37) * 10.0;
            y = 7502000.0 + (i % 11) * 10.0;
        }
        const int decimals = i % 3 == 0 ? 2 : 3;
        std::string line = std::to_string(i + 1) + " " + FormatFixed(decimals, x) + " " + FormatFixed(decimals, y);
        if (i % 29 != 5)
            line += " " + FormatFixed(decimals, 120.0 + (i % 71) * 0.37) + " pkt";
        lines.push_back(line);
    }
    return lines;
}

struct Case {
    const char* Name;
    bool AutoOrder;
    bool DoubleMeasurement;
    bool Pairs;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }
};

class SearchIdentity : public ::testing::TestWithParam<Case> {};

TEST_P(SearchIdentity, IndexedAndLinearRunsWriteTheSameBytes) {
    SurveyEnvironment env;
    GenerationOptions options;
    options.DetailPointsFile = env.WritePoints("pikiety.txt", SitePoints(6000));
    options.ControlPointsFile =
        env.WritePoints("osnowa.txt", {"K1 5776010.000 7502010.000 121.000", "K2 5778000.000 7504000.000 125.000",
                                       "K3 5777000.000 7503000.000 123.000"});
    options.StartDate = EncodeDate(2021, 7, 15);
    options.GridFolder = env.GridsFolder();
    options.GridName = "polska";
    options.AutoOrder = GetParam().AutoOrder;
    options.DoubleMeasurement = GetParam().DoubleMeasurement;
    options.DoubleMeasurementPairs = GetParam().Pairs;

    options.RawFile = env.File("indexed.raw");
    ASSERT_TRUE(test::RunSeeded(options, 20210715).Written());
    options.RawFile = env.File("linear.raw");
    options.LinearSearch = true;
    ASSERT_TRUE(test::RunSeeded(options, 20210715).Written());

    const std::string indexed = ReadFile(env.File("indexed.raw"));
    const std::string linear = ReadFile(env.File("linear.raw"));
    // The file names differ only in the job record's name.
    const std::string indexedBody = indexed.substr(indexed.find('\n'));
    const std::string linearBody = linear.substr(linear.find('\n'));
    ASSERT_GT(indexedBody.size(), 6000u * 3 * 40);
    EXPECT_TRUE(indexedBody == linearBody)
        << "first difference at byte "
        << std::mismatch(indexedBody.begin(), indexedBody.end(), linearBody.begin(), linearBody.end()).first -
               indexedBody.begin();
}

INSTANTIATE_TEST_SUITE_P(GenerateRawFile, SearchIdentity,
                         ::testing::Values(Case{"AutoOrderSingle", true, false, true},
                                           Case{"AutoOrderPairs", true, true, true},
                                           Case{"AutoOrderSecondSeries", true, true, false},
                                           Case{"ListOrderSecondSeries", false, true, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The records are converted and formatted on worker threads and written in
// their order: every thread count must write the bytes of the one-thread run,
// across many batches, with every kind of pass and record.
struct ThreadCase {
    const char* Name;
    bool AutoOrder;
    bool DoubleMeasurement;
    bool Pairs;
    bool DoubleControl;
    double SecondAntennaHeight;
    double AntennaOffset;
    friend void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.Name; }
};

class ThreadIdentity : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(ThreadIdentity, EveryThreadCountWritesTheBytesOfOneThread) {
    const ThreadCase& c = GetParam();
    SurveyEnvironment env;
    std::vector<std::string> detail = SitePoints(5000);
    detail.push_back("Słup-1 5776412.000 7502318.000 121.500 słup");
    detail.push_back("Żuraw 5776433.000 7502377.000");
    GenerationOptions options;
    options.DetailPointsFile = env.WritePoints("pikiety.txt", detail);
    options.ControlPointsFile =
        env.WritePoints("osnowa.txt", {"K1 5776010.000 7502010.000 121.000", "K2 5778000.000 7504000.000 125.000",
                                       "K3 5777000.000 7503000.000 123.000", "K4 5776500.000 7502500.000"});
    options.BenchmarksFile =
        env.WritePoints("repery.txt", {"Rp1 5776100 7502100 120.512", "Rp2 5777100.25 7502900.75 124.004"});
    options.StartDate = EncodeDate(2021, 7, 15);
    options.GridFolder = env.GridsFolder();
    options.GridName = "polska";
    options.AutoOrder = c.AutoOrder;
    options.DoubleMeasurement = c.DoubleMeasurement;
    options.DoubleMeasurementPairs = c.Pairs;
    options.DoubleMeasurementControl = c.DoubleControl;
    options.SecondAntennaHeight = c.SecondAntennaHeight;
    options.AntennaOffset = c.AntennaOffset;

    // The same file name for every run: the job record carries it.
    options.RawFile = env.File("pomiar.raw");
    std::string expected;
    for (int threads : {1, 2, 4}) {
        options.Threads = threads;
        ASSERT_TRUE(test::RunSeeded(options, 20210715).Written()) << threads << " threads";
        const std::string written = ReadFile(options.RawFile);
        if (threads == 1) {
            expected = written;
            ASSERT_GT(expected.size(), 5000u * 3 * 40);
            continue;
        }
        EXPECT_TRUE(written == expected)
            << threads << " threads, first difference at byte "
            << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first - written.begin();
    }
}

INSTANTIATE_TEST_SUITE_P(GenerateRawFile, ThreadIdentity,
                         ::testing::Values(ThreadCase{"AutoOrderSingle", true, false, true, false, 0, 0},
                                           ThreadCase{"PairsAndControlTwice", true, true, true, true, 2.05, 0.125},
                                           ThreadCase{"SecondSeries", true, true, false, true, 0, 0},
                                           ThreadCase{"ListOrderSecondSeries", false, true, false, false, 2.2, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A base that steps outside the grid late in a long run ends it as with one
// thread: the same message, and no file left behind.
TEST(GenerateRawFile, BaseOutsideTheGridEndsAThreadedRunAsASequentialOne) {
    SurveyEnvironment env;
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i)
        lines.push_back(std::to_string(i + 1) + " " + FormatFixed(3, 5790000.123 + (i / 64) * 5.0) + " " +
                        FormatFixed(3, 7500000.456 + (i % 64) * 1.0) + " 100.123");
    // Latitude 52.5 (the grid's northern edge) lies at about X 5818520: a
    // base 40 m around this point steps outside about every other time.
    lines.push_back("E1 5818519.400 7500000.000 100.000");
    GenerationOptions options;
    options.DetailPointsFile = env.WritePoints("pikiety.txt", lines);
    options.StartDate = EncodeDate(2021, 7, 15);
    options.GridFolder = env.GridsFolder();
    options.GridName = "kwazigeoida";
    options.AutoOrder = false;
    options.RawFile = env.File("wynik.raw");
    int refused = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        std::vector<bool> results;
        std::vector<std::string> messages;
        for (int threads : {1, 2, 4}) {
            options.Threads = threads;
            env.Messages.entries.clear();
            results.push_back(test::RunSeeded(options, seed).Written());
            messages.push_back(env.Messages.entries.empty() ? "" : env.Messages.entries.back().text);
            EXPECT_EQ(std::filesystem::exists(options.RawFile), results.back());
            std::error_code ec;
            std::filesystem::remove(options.RawFile, ec);
        }
        EXPECT_EQ(results, std::vector<bool>(3, results[0])) << "seed " << seed;
        EXPECT_EQ(messages, std::vector<std::string>(3, messages[0])) << "seed " << seed;
        if (!results[0]) {
            ++refused;
            EXPECT_NE(messages[0].find("„E1”"), std::string::npos) << messages[0];
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(GenerateRawFile, OnePointOutsideTheGridAmongThousandsIsRefused) {
    SurveyEnvironment env;
    std::vector<std::string> lines;
    for (int i = 0; i < 4000; ++i)
        lines.push_back(std::to_string(i + 1) + " " + FormatFixed(3, 5790000.123 + (i / 64) * 5.0) + " " +
                        FormatFixed(3, 7500000.456 + (i % 64) * 1.0) + " 100.123");
    GenerationOptions options;
    options.StartDate = EncodeDate(2021, 7, 15);
    options.GridFolder = env.GridsFolder();
    options.GridName = "kwazigeoida"; // covers 52.0..52.5 N only
    options.RawFile = env.File("wynik.raw");

    options.DetailPointsFile = env.WritePoints("wewnatrz.txt", lines);
    ASSERT_TRUE(test::RunSeeded(options, 1).Written())
        << (env.Messages.entries.empty() ? "" : env.Messages.entries.back().text);

    lines.insert(lines.begin() + 2500, "poza 5800000.123 7510000.456 100.0");
    options.DetailPointsFile = env.WritePoints("jeden-poza.txt", lines);
    options.RawFile = env.File("wynik-2.raw");
    EXPECT_FALSE(test::RunSeeded(options, 1).Written());
    EXPECT_FALSE(std::filesystem::exists(options.RawFile));
    ASSERT_FALSE(env.Messages.entries.empty());
    EXPECT_NE(env.Messages.entries.back().text.find("„poza”"), std::string::npos) << env.Messages.entries.back().text;
}

} // namespace
} // namespace satrove
