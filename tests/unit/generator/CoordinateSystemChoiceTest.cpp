// The coordinate system of a run, recognised or chosen: what the file's
// coordinate-system record and the summary name, the other systems a
// recognised first point could belong to, and a chosen system holding every
// point to its own zones.

#include "generator/GenerateRawFile.h"
#include "geodesy/CoordinateSystems.h"
#include "platform/AnsiText.h"

#include "SurveyEnvironment.h"
#include "SurveyRuns.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace satrove {
namespace {

using test::OptionsFor;
using test::RawLines;
using test::RecordsOf;
using test::RunSeeded;
using test::SurveyEnvironment;

// Zones that overlap as those of the installed file do: the 1942 zones
// repeat the boxes of the 2000 zones, GUGiK-80 lies over 1992. Listed
// twice, a system is named once; a name outside the catalogue is never
// offered; "1992 ETRF89" is a zone of 1992.
constexpr const char* kZones = "# overlapping zones\r\n"
                               "2000/6 5429000 6390000 6087000 6610000\r\n"
                               "2000/7 5429000 7390000 6087000 7610000\r\n"
                               "1992 125000 141000 762000 881000\r\n"
                               "\"1992 ETRF89\" 761000 378000 795000 881000\r\n"
                               "GUGiK-80 147000 129000 816000 869000\r\n"
                               "\"Układ nieznany\" 100000 100000 900000 900000\r\n"
                               "1965/5 400000 400000 600000 600000\r\n"
                               "GUGiK-80 140000 120000 820000 870000\r\n"
                               "1942/21 5429000 7390000 6087000 7610000\r\n"
                               "1942/21 5429000 7390000 6087000 7610000\r\n";

class CoordinateSystemChoice : public ::testing::Test {
protected:
    CoordinateSystemChoice() {
        test::WriteFile(env.File("config/Terravik/Common/Transf/proj.txt"), Utf8ToAnsi(kZones));
    }

    struct Outcome {
        bool written;
        std::string zoneRecord; // the coordinate-system record's zone field
        std::string summary;
        std::string lastMessage;
    };
    Outcome Run(const std::vector<std::string>& points, const std::string& system,
                const std::vector<std::string>& control = {}) {
        env.Messages.entries.clear();
        GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", points));
        o.RawFile = env.File("wynik-" + std::to_string(++FRuns) + ".raw");
        if (!control.empty())
            o.ControlPointsFile = env.WritePoints("osnowa.txt", control);
        o.CoordinateSystem = system;
        const RunResult result = RunSeeded(o, 7);
        Outcome outcome{result.Written(), {}, {}, {}};
        if (!env.Messages.entries.empty())
            outcome.lastMessage = env.Messages.entries.back().text;
        if (!result.Written()) {
            EXPECT_FALSE(std::filesystem::exists(o.RawFile));
            return outcome;
        }
        const std::vector<std::string> cs = RecordsOf(RawLines(o.RawFile), "CS");
        if (cs.size() == 1 && cs[0].find(",ZN") != std::string::npos) {
            const std::size_t begin = cs[0].find(",ZN") + 3;
            outcome.zoneRecord = cs[0].substr(begin, cs[0].find(',', begin) - begin);
        }
        outcome.summary = RunSummary(o, result);
        return outcome;
    }

    SurveyEnvironment env;

private:
    int FRuns = 0;
};

const std::vector<std::string> kZone21Points = {"1 5600000.000 7500000.000 100.0", "2 5600100.000 7500100.000 100.0"};
const std::vector<std::string> kCentralPoints = {"1 500000.000 500000.000 100.0", "2 500100.000 500100.000 100.0"};

TEST_F(CoordinateSystemChoice, TheSummaryNamesTheSystemAndTheOthersTheFirstPointCouldBelongTo) {
    const struct {
        const char* name;
        std::vector<std::string> points;
        const char* system;
        const char* zoneRecord;
        const char* summaryPart; // from the system to the grid
    } cases[] = {
        {"recognised, one other", kZone21Points, "", "2000/7", ", układ 2000/7, możliwy też 1942/21, siatka "},
        {"recognised, two others", kCentralPoints, "", "1992", ", układ 1992, możliwe też GUGiK-80 i 1965/5, siatka "},
        {"recognised alone", {"1 5600000.000 6500000.000 100.0"}, "", "2000/6", ", układ 2000/6, siatka "},
        {"chosen", kZone21Points, "1942/21", "1942/21", ", układ 1942/21 (wybrany), siatka "},
        {"chosen under another system's zone", kCentralPoints, "GUGiK-80", "GUGiK-80",
         ", układ GUGiK-80 (wybrany), siatka "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Run(c.points, c.system);
        ASSERT_TRUE(outcome.written) << outcome.lastMessage;
        EXPECT_EQ(outcome.zoneRecord, c.zoneRecord);
        EXPECT_NE(outcome.summary.find(c.summaryPart), std::string::npos) << outcome.summary;
    }
}

TEST_F(CoordinateSystemChoice, AChosenSystemHoldsEveryPointToItsOwnZones) {
    // Inside either zone of 1992 (the second one written with " ETRF89").
    const Outcome bothZones = Run({"1 500000.000 500000.000 100.0", "2 780000.000 500000.000 100.0"}, "1992");
    EXPECT_TRUE(bothZones.written) << bothZones.lastMessage;
    EXPECT_EQ(bothZones.zoneRecord, "1992");

    // A control point in zone 2000/6 is outside every zone of 1942/21.
    const Outcome outside = Run(kZone21Points, "1942/21", {"K9 5600000.000 6500000.000 100.0"});
    EXPECT_FALSE(outside.written);
    for (const std::string& part :
         {std::string("poza strefą wybranego układu współrzędnych „1942/21” (X od 5429000 do 6087000, Y od 7390000 "
                      "do 7610000 w pliku"),
          "liczba punktów: 1):\n„K9” z pliku „" + env.File("osnowa.txt") + "”: X 5600000.000, Y 6500000.000"})
        EXPECT_NE(outside.lastMessage.find(part), std::string::npos) << part << "\n" << outside.lastMessage;

    // Points of 1992 are not in GUGiK-80's zones just because the zones
    // overlap somewhere: one of them lies in 1992's coast zone only.
    const Outcome coast = Run({"1 500000.000 500000.000 100.0", "2 790000.000 875000.000 100.0"}, "GUGiK-80");
    EXPECT_FALSE(coast.written);
    EXPECT_NE(coast.lastMessage.find("(X od 147000 do 816000, Y od 129000 do 869000 albo X od 140000 do 820000, Y od "
                                     "120000 do 870000 w pliku"),
              std::string::npos)
        << coast.lastMessage;
    EXPECT_NE(coast.lastMessage.find("„2” z pliku"), std::string::npos) << coast.lastMessage;
}

TEST_F(CoordinateSystemChoice, ASystemWithoutAZoneOrOutsideTheCatalogueIsRefused) {
    const Outcome noZone = Run(kZone21Points, "1942/24");
    EXPECT_FALSE(noZone.written);
    EXPECT_NE(noZone.lastMessage.find("Nie można sprawdzić, czy punkty leżą w wybranym układzie współrzędnych "
                                      "„1942/24”: plik „" +
                                      ProjectionFilePath() + "” nie zawiera strefy tego układu."),
              std::string::npos)
        << noZone.lastMessage;

    // Names are exact: a UTM zone the list does not offer, another spelling,
    // a zone file's own suffix.
    for (const char* unknown : {"1942/22", "gugik-80", "WGS 84 / UTM zone 33N", "1992 ETRF89"}) {
        SCOPED_TRACE(unknown);
        const Outcome refused = Run(kZone21Points, unknown);
        EXPECT_FALSE(refused.written);
        EXPECT_EQ(refused.lastMessage, std::string("Nieznany układ współrzędnych „") + unknown +
                                           "”; znane układy: 2000/5, 2000/6, 2000/7, 2000/8, 1992, WGS 84 / UTM zone "
                                           "34N, 1965/1, 1965/2, 1965/3, 1965/4, 1965/5, 1942/15, 1942/18, 1942/21, "
                                           "1942/24, 1942/15(6), 1942/21(6), GUGiK-80. Plik RAW nie został utworzony.");
    }
}

} // namespace
} // namespace satrove
