// A generation run that fails never harms what it reads: the point lists,
// the zone file and the geoid grids keep every byte, whether the run stops
// on bad data halfway through the survey or on a disk that fills up.
//
// An output path that names an input (or a link to one, or a grid) is
// refused before anything is written: GenerateRawFile.OutputNeverOverwritesAnInput.

#include "generator/GenerateRawFile.h"

#include "FileSizeLimit.h"
#include "SurveyEnvironment.h"
#include "SurveyRuns.h"
#include "TestSupport.h"
#include "fieldbook/DateTime.h"
#include "platform/Random.h"
#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace satrove {
namespace {

using test::SurveyEnvironment;

// Detail points 25 m apart northwards, inside both test grids.
std::vector<std::string> DetailPoints(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(std::to_string(i + 1) + " " + FormatFixed(3, 5790000.123 + i * 25.0) +
                        " 7500000.456 100.123 pkt");
    return lines;
}

class NothingLost : public ::testing::Test {
protected:
    SurveyEnvironment env;
    GenerationOptions options;
    std::map<std::string, std::string> before;

    void SetUpRun(std::vector<std::string> detail, const std::string& grid) {
        options.DetailPointsFile = env.WritePoints("punkty.txt", detail);
        options.ControlPointsFile =
            env.WritePoints("osnowa.txt", {"K1 5790500.111 7500500.222 101.333", "K2 5790600.111 7500400.222 99.5"});
        options.BenchmarksFile = env.WritePoints("repery.txt", {"R1 5790300.000 7500300.000 102.000"});
        options.RawFile = env.File("pomiar.raw");
        options.StartDate = EncodeDate(2021, 7, 15);
        options.GridFolder = env.GridsFolder();
        options.GridName = grid;
        options.DoubleMeasurement = true;
        for (const std::string& path : {options.DetailPointsFile, options.ControlPointsFile, options.BenchmarksFile,
                                        env.GridsFolder() + "kwazigeoida.gsf", env.GridsFolder() + "polska.gsf",
                                        env.File("config/Terravik/Common/Transf/proj.txt")})
            before[path] = test::ReadFile(path);
    }

    void ExpectInputsUntouched() const {
        for (const auto& [path, bytes] : before) {
            SCOPED_TRACE(path);
            ASSERT_TRUE(std::filesystem::exists(path));
            EXPECT_EQ(test::ReadFile(path), bytes);
        }
    }
};

TEST_F(NothingLost, ARunStoppedByBadDataHalfwayLeavesTheInputsAsTheyWere) {
    // The grid covers 52.0..52.5 N only; the last detail point lies north of it,
    // so the run stops after the header and the first occupations are written.
    std::vector<std::string> detail = DetailPoints(20);
    detail.push_back("99 5800000.123 7510000.456 100.0 pkt");
    SetUpRun(detail, "kwazigeoida");
    EXPECT_FALSE(test::RunSeeded(options, 3).Written());
    ASSERT_FALSE(env.Messages.entries.empty());
    EXPECT_NE(env.Messages.entries.back().text.find("99"), std::string::npos) << env.Messages.entries.back().text;
    ExpectInputsUntouched();
    EXPECT_FALSE(std::filesystem::exists(options.RawFile)); // no incomplete field book
}

TEST_F(NothingLost, ARunStoppedByAFullDiskLeavesTheInputsAsTheyWere) {
    SetUpRun(DetailPoints(400), "polska");
    {
        test::FileSizeLimit disk(16 * 1024);
        if (!disk.Active())
            GTEST_SKIP() << "the system refuses a file size limit";
        const RunResult result = test::RunSeeded(options, 3);
        EXPECT_EQ(result.Status, RunStatus::BadInput) << "a RAW file beyond the disk's room was written";
        EXPECT_EQ(result.File, options.RawFile);
    }
    ExpectInputsUntouched();
    // The same inputs still make a whole file once there is room.
    EXPECT_TRUE(test::RunSeeded(options, 3).Written());
}

} // namespace
} // namespace satrove
