// Two generation runs in one process, on two threads at once, each with its
// own random generator, coordinate system and message sink: each writes the
// very bytes it writes as the only run of a process.

#include "fieldbook/DateTime.h"
#include "generator/GenerateRawFile.h"

#include "SurveyEnvironment.h"
#include "TestSupport.h"
#include "platform/Random.h"
#include "points/Numbers.h"
#include "points/UserMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace satrove {
namespace {

using test::SurveyEnvironment;

// `count` points in rows of ten, 40 m apart, from (x0, y0).
std::vector<std::string> PointBlock(int count, double x0, double y0) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(std::to_string(i + 1) + " " + FormatFixed(2, x0 + 40.0 * (i / 10)) + " " +
                        FormatFixed(2, y0 + 40.0 * (i % 10)) + " 101.25 pkt");
    return lines;
}

struct Survey {
    GenerationOptions Options;
    std::uint32_t Seed = 0;
};

TEST(ParallelRuns, TwoThreadsWriteWhatEachRunWritesAlone) {
    SurveyEnvironment env;
    // Two surveys that share nothing: zone 2000/7 and zone 2000/6, single
    // and double measurement, different seeds and days.
    Survey a;
    a.Options.DetailPointsFile = env.WritePoints("a.txt", PointBlock(400, 5790000.12, 7500000.45));
    a.Options.ControlPointsFile = env.WritePoints("a-osnowa.txt", PointBlock(4, 5789000.0, 7499000.0));
    a.Options.RawFile = env.File("a.raw");
    a.Options.StartDate = EncodeDate(2021, 7, 15);
    a.Seed = 20210715;
    Survey b;
    b.Options.DetailPointsFile = env.WritePoints("b.txt", PointBlock(300, 5800000.5, 6500000.25));
    // An empty control list: the run tells its own sink and goes on.
    b.Options.ControlPointsFile = env.WritePoints("b-osnowa.txt", {});
    b.Options.RawFile = env.File("b.raw");
    b.Options.StartDate = EncodeDate(2022, 3, 1);
    b.Options.DoubleMeasurement = true;
    b.Options.DoubleMeasurementPairs = false;
    b.Seed = 7;
    for (Survey* s : {&a, &b}) {
        s->Options.GridFolder = env.GridsFolder();
        s->Options.GridName = "polska";
    }

    // Each run alone, telling the environment's sink.
    auto alone = [&](const Survey& s) {
        TRandom rng(s.Seed);
        EXPECT_TRUE(GenerateRawFile(s.Options, {rng, env.Messages}).Written());
        return test::ReadFile(s.Options.RawFile);
    };
    const std::string aloneA = alone(a);
    const std::string aloneB = alone(b);
    ASSERT_NE(aloneA, aloneB);
    env.Messages.entries.clear();

    SetRandSeed(99);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TRandom rngA(a.Seed), rngB(b.Seed);
        RecordingMessages messagesA, messagesB;
        bool okA = false;
        std::thread other([&] { okA = GenerateRawFile(a.Options, {rngA, messagesA}).Written(); });
        const bool okB = GenerateRawFile(b.Options, {rngB, messagesB}).Written();
        other.join();
        ASSERT_TRUE(okA);
        ASSERT_TRUE(okB);
        EXPECT_EQ(test::ReadFile(a.Options.RawFile), aloneA);
        EXPECT_EQ(test::ReadFile(b.Options.RawFile), aloneB);
        EXPECT_TRUE(messagesA.entries.empty());
        ASSERT_EQ(messagesB.entries.size(), 1u);
        EXPECT_EQ(messagesB.entries[0].kind, MessageKind::Warning);
        EXPECT_EQ(messagesB.entries[0].text.rfind("Brak punktów w pliku z osnową", 0), 0u) << messagesB.entries[0].text;
    }
    // Runs with generators of their own leave the program's alone, and tell
    // the program's sink nothing.
    EXPECT_EQ(RandSeed(), 99u);
    EXPECT_TRUE(env.Messages.entries.empty());
}

} // namespace
} // namespace satrove
