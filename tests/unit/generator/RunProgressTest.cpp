// A run watched and stopped: the progress it tells while it surveys, the
// same bytes whether anyone watches or not, and a stop at any look that
// leaves an existing output as it was.

#include "generator/RunProgress.h"
#include "generator/GenerateRawFile.h"
#include "platform/Random.h"
#include "points/UserMessages.h"

#include "SurveyEnvironment.h"
#include "SurveyRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace satrove {
namespace {

using test::OptionsFor;
using test::PointLine;
using test::SurveyEnvironment;

// Stands in the output's place before a run that will be stopped; comparing it byte for byte
// afterwards shows whether the run touched the file.
const char* const kPrevious = "JB,NMpoprzedni,DT01-02-21\r\n";

// The run's result together with each progress report, in the order told.
struct WatchedRun {
    RunResult Result;
    std::vector<RunProgress> Told;
};

// A run of `options` with seed 5; `stopWhen` sets the stop flag from the
// progress it is told.
WatchedRun Watched(const SurveyEnvironment& env, const GenerationOptions& options,
                   const std::function<bool(const RunProgress&)>& stopWhen = {}) {
    // The same seed as the unwatched run in the first test; with another one the bytes could not
    // be compared.
    TRandom rng(5);
    RecordingMessages told;
    GenerationContext context{rng, told};
    context.InstallPrefix = env.Prefix();
    // The run gets a pointer to this flag and a callback that refers to locals, so both must
    // outlive the GenerateRawFile call below.
    std::atomic<bool> stop{false};
    WatchedRun run;
    context.Watch.Stop = &stop;
    // The report is stored before stopWhen is asked, so the one that causes the stop is kept too.
    // The list has no lock and relies on the reports coming one at a time.
    context.Watch.Progress = [&](const RunProgress& progress) {
        run.Told.push_back(progress);
        if (stopWhen && stopWhen(progress))
            stop = true;
    };
    run.Result = GenerateRawFile(options, context);
    return run;
}

TEST(RunProgress, TheSurveyIsToldInBatchesOfPointsAndTheBytesDoNotChange) {
    SurveyEnvironment env;
    // Two series of 1500 detail points and four control points: the total
    // counts every occupation's point once.
    const std::string detail = env.WritePoints("pikiety.txt", PointLine(1500, 3));
    GenerationOptions options = OptionsFor(env, detail);
    options.ControlPointsFile = env.WritePoints("osnowa.txt", PointLine(4, 50, "K"));
    options.DoubleMeasurement = true;
    options.DoubleMeasurementPairs = false;

    const RunResult unwatched = test::RunSeeded(options, 5);
    ASSERT_TRUE(unwatched.Written()) << unwatched.Text;
    const std::string bytes = test::ReadFile(options.RawFile);
    // Removed so that the bytes read after the watched run can only be its own.
    std::filesystem::remove(options.RawFile);

    const WatchedRun run = Watched(env, options);
    ASSERT_TRUE(run.Result.Written()) << run.Result.Text;
    EXPECT_EQ(test::ReadFile(options.RawFile), bytes);

    std::vector<long long> surveyed;
    bool finished = false;
    for (const RunProgress& p : run.Told) {
        if (p.Stage == RunStage::Preparing) {
            // Preparing may be told more than once, but only before the first surveying report.
            EXPECT_TRUE(surveyed.empty() && !finished) << "preparing after the survey began";
            continue;
        }
        // Two series of 1500 points and four control points: 2 * 1500 + 4 = 3004, already known at
        // the first surveying report.
        EXPECT_EQ(p.Total, 3004);
        if (p.Stage == RunStage::Surveying) {
            EXPECT_FALSE(finished);
            surveyed.push_back(p.Occupied);
            // The day stays zero until a point has been occupied, so the opening report has
            // neither.
            EXPECT_EQ(p.Day > 0, p.Occupied > 0);
        } else {
            finished = true;
            EXPECT_EQ(p.Occupied, 3004);
            EXPECT_GT(p.Day, 0);
        }
    }
    // Once at the start, then every kPointsPerProgress points: never at each point.
    EXPECT_EQ(surveyed, (std::vector<long long>{0, 1024, 2048}));
    EXPECT_TRUE(finished);
}

// A directory is listed in no particular order; sorting lets two listings be compared directly.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// With 2100 points the reports come at 0, 1024 and 2048, so the middle case stops the run with
// 1076 points still to survey.
TEST(RunProgress, AStopAtAnyLookLeavesThePreviousOutputAndTellsNothing) {
    SurveyEnvironment env;
    const std::string detail = env.WritePoints("pikiety.txt", PointLine(2100, 3));
    const struct Case {
        const char* name;
        std::function<bool(const RunProgress&)> stopWhen;
    } cases[] = {
        {"before the lists are read", [](const RunProgress&) { return true; }},
        {"while the points are occupied",
         [](const RunProgress& p) { return p.Stage == RunStage::Surveying && p.Occupied >= 1024; }},
        {"after the last record, before the file is put in place",
         [](const RunProgress& p) { return p.Stage == RunStage::Finishing; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GenerationOptions options = OptionsFor(env, detail);
        test::WriteFile(options.RawFile, kPrevious);
        // Taken after the previous output is written, so that file is in both listings and any
        // extra name is a leftover of the run.
        const std::vector<std::string> before = Names(env.File(""));
        const WatchedRun run = Watched(env, options, c.stopWhen);
        EXPECT_EQ(run.Result.Status, RunStatus::Stopped) << run.Result.Text;
        // A stop was asked for, so it comes back as a status without an error text.
        EXPECT_TRUE(run.Result.Text.empty());
        EXPECT_EQ(test::ReadFile(options.RawFile), kPrevious);
        // No temporary left behind.
        EXPECT_EQ(Names(env.File("")), before);
    }
}

TEST(RunProgress, TheTextSaysPointsOfAllAndTheDay) {
    RunProgress p;
    // A fresh progress is in the preparing stage, whose text uses neither counts nor day.
    EXPECT_EQ(ProgressText(p), "Wczytywanie wykazów punktów i siatki geoidy…");
    p.Stage = RunStage::Surveying;
    p.Occupied = 12345;
    p.Total = 1000000;
    p.Day = 44392; // 2021-07-15
    // Counts are grouped in threes and the share is a whole percent: 12345 of 1000000 is 1.2345%,
    // shown as 1%.
    EXPECT_EQ(ProgressText(p), "Pomiar: 12 345 z 1 000 000 punktów (1%), dzień pomiaru 2021-07-15");
    p.Stage = RunStage::Finishing;
    p.Occupied = 999;
    p.Total = 999;
    // The day is still the one set above: the finishing text is the surveying text with an ending,
    // and 999 needs no grouping.
    EXPECT_EQ(ProgressText(p), "Pomiar: 999 z 999 punktów (100%), dzień pomiaru 2021-07-15; zapisywanie pliku");
}

} // namespace
} // namespace satrove
