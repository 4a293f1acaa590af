// What a generation run hands back: written with its tally and seed, or
// not written with the kind of the stop and its text. Each run here has its
// own generator, message sink and installation; nothing of the process
// steers it.

#include "generator/GenerateRawFile.h"
#include "platform/Random.h"
#include "points/UserMessages.h"

#include "SurveyEnvironment.h"
#include "SurveyRuns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace satrove {
namespace {

using test::OptionsFor;
using test::PointLine;
using test::SurveyEnvironment;

TEST(RunResult, EachEndOfARunIsHandedBackWithItsKindAndText) {
    SurveyEnvironment env;
    const std::string detail = env.WritePoints("punkty.txt", PointLine(3, 60));
    const struct Case {
        const char* name;
        std::function<void(GenerationOptions&)> change;
        RunStatus status;
        const char* text; // part of the result's text
    } cases[] = {
        {"a good run", [](GenerationOptions&) {}, RunStatus::Written, ""},
        {"no detail list named", [](GenerationOptions& o) { o.DetailPointsFile.clear(); }, RunStatus::Refused,
         "Nie wybrano pliku z pikietami."},
        {"a detail list that does not exist", [&](GenerationOptions& o) { o.DetailPointsFile = env.File("brak.txt"); },
         RunStatus::BadInput, "Nie można odczytać listy punktów"},
        {"a control list outside the zone",
         [&](GenerationOptions& o) {
             o.ControlPointsFile = env.WritePoints("osnowa.txt", {"Z9 5790835.067 6500060.011 101.333"});
         },
         RunStatus::Refused, "Punkty leżą poza strefą „2000/7”"},
        {"an epoch count out of its range", [](GenerationOptions& o) { o.EpochCount = 0; }, RunStatus::Refused,
         "Liczba epok: wartość 0 jest poza dopuszczalnym zakresem 1..100"},
        {"a grid that does not exist", [](GenerationOptions& o) { o.GridName = "brak"; }, RunStatus::BadInput,
         "brak.gsf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenerationOptions o = OptionsFor(env, detail);
        c.change(o);
        std::filesystem::remove(o.RawFile);
        TRandom rng(11);
        RecordingMessages told;
        GenerationContext context{rng, told};
        context.InstallPrefix = env.Prefix();
        const RunResult result = GenerateRawFile(o, context);

        EXPECT_EQ(result.Status, c.status) << result.Text;
        EXPECT_EQ(result.Seed, 11u);
        EXPECT_EQ(std::filesystem::exists(o.RawFile), result.Written());
        EXPECT_NE(result.Text.find(c.text), std::string::npos) << result.Text;
        EXPECT_TRUE(env.Messages.entries.empty()); // the run told its own sink only
        switch (c.status) {
        case RunStatus::Written:
            EXPECT_TRUE(result.Text.empty());
            EXPECT_EQ(result.Tally.OccupiedPoints, 3);
            EXPECT_EQ(result.Tally.WorkingDays, 1);
            EXPECT_TRUE(told.entries.empty());
            break;
        case RunStatus::Refused:
            // Told once, as an error, in the words handed back.
            ASSERT_EQ(told.entries.size(), 1u);
            EXPECT_EQ(told.entries[0].kind, MessageKind::Error);
            EXPECT_EQ(told.entries[0].text, result.Text);
            break;
        default:
            // Left for the caller to show in its own way.
            EXPECT_TRUE(told.entries.empty()) << told.entries.front().text;
            EXPECT_FALSE(result.File.empty());
            EXPECT_NE(result.Text.find(result.File), std::string::npos) << result.Text;
            break;
        }
    }
}

} // namespace
} // namespace satrove
