// Whole generation runs over small fixtures with fixed seeds: the structure
// of the file and the numbers that the draws do not decide. The calendar,
// the working hours and the breaks are the survey day loop's
// (SurveyDayLoopTest).

#include "generator/GenerateRawFile.h"
#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"
#include "geodesy/CoordinateSystems.h"
#include "geodesy/TGeoid.h"

#include "SurveyEnvironment.h"
#include "SurveyRuns.h"
#include "TestSupport.h"
#include "platform/IoError.h"
#include "points/Numbers.h"

#include <fpu_control.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace satrove {
namespace {

using test::Fields;
using test::OptionsFor;
using test::PointLine;
using test::RawLines;
using test::RecordsOf;
using test::RunSeeded;
using test::SecondsOf;
using test::SurveyEnvironment;
using test::Tag;

// Locale-independent: the tests run under a decimal-comma locale.
double Parse(const std::string& text) {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(ec == std::errc() && ptr == text.data() + text.size()) << text;
    return value;
}

// "LA52.1459999973370" as decimal degrees.
double DegreesOf(const std::string& field) {
    const std::string t = field.substr(2);
    const auto dot = t.find('.');
    const double degrees = Parse(t.substr(0, dot));
    const double minutes = Parse(t.substr(dot + 1, 2));
    const double seconds = Parse(t.substr(dot + 3, 2) + "." + t.substr(dot + 5));
    return degrees + minutes / 60 + seconds / 3600;
}

double NumberOf(const std::string& field) { return Parse(field.substr(2)); }

// Names of the stored GNSS points, in file order.
std::vector<std::string> OccupiedNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& line : RecordsOf(lines, "GS"))
        names.push_back(Fields(line)[1].substr(2));
    return names;
}

TEST(GenerateRawFile, WorkedExampleStructureAndValues) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", {"101 5790715.062 7500000.004 112.353 sl",
                                                                         "102 5790835.067 7500060.011 112.907 sl"}));
    o.GridName = "kwazigeoida";
    for (std::uint32_t seed : {1u, 20210715u, 4000000000u}) {
        SCOPED_TRACE(seed);
        ASSERT_TRUE(RunSeeded(o, seed).Written());
        bool crlf = false;
        const auto lines = RawLines(o.RawFile, &crlf);
        EXPECT_TRUE(crlf);
        ASSERT_EQ(lines.size(), 12u);
        EXPECT_EQ(lines[0], "JB,NMpomiar,DT07-15-21");
        EXPECT_EQ(lines[1], "CS,CO3,ZGPolska,ZN2000/7,DNWGS84");
        EXPECT_EQ(lines[2], "VA,PV2,N ,E ,LZ,SO,SA,GNkwazigeoida.gsf");
        EXPECT_EQ(lines[3], "JB,DT07-15-21");

        const auto base = Fields(lines[4]);
        ASSERT_EQ(base.size(), 6u);
        EXPECT_EQ(base[0], "BP");
        const int baseName = std::stoi(base[1].substr(2));
        EXPECT_GE(baseName, 900);
        EXPECT_LE(baseName, 1399);
        // Up to 40 m from point 101 and up to 0.25 m of height change.
        EXPECT_NEAR(DegreesOf(base[2]), 52.25, 40.0 / 111000);
        EXPECT_NEAR(DegreesOf(base[3]), 21.0, 40.0 / 68000);
        EXPECT_NEAR(NumberOf(base[4]), 112.353 + 33.412, 0.26);
        EXPECT_EQ(base[5], "SG0");

        EXPECT_EQ(lines[5], "AH,DCROVER,MA1.8000");

        const auto ep1 = Fields(lines[6]);
        ASSERT_EQ(ep1.size(), 11u);
        const int start = SecondsOf(ep1[1]);
        EXPECT_GE(start, 8 * 3600);
        EXPECT_LE(start, 8 * 3600 + 45 * 60);
        EXPECT_NEAR(DegreesOf(ep1[2]), DegreesOf("LA52.1459999973370"), 1e-8);
        EXPECT_EQ(ep1[3], "LN21.0000000210867");
        EXPECT_EQ(ep1[4], "HT147.565");
        EXPECT_EQ(std::vector<std::string>(ep1.begin() + 7, ep1.end()),
                  (std::vector<std::string>{"DH", "DV", "GM4", "CL1"}));
        EXPECT_EQ(lines[7].substr(0, 13), "GQ,DCROVER,SV");
        EXPECT_TRUE(lines[7].ends_with(",NE5"));
        EXPECT_EQ(lines[8], "GS,PN101,N 5790715.062,E 7500000.004,EL112.353,--sl");

        const auto ep2 = Fields(lines[9]);
        // Effort distance 135.28 m: 5 + 5 epochs + 0..9 + 202.92 s, the seconds cut.
        const int travel = SecondsOf(ep2[1]) - start;
        EXPECT_GE(travel, 212);
        EXPECT_LE(travel, 222);
        EXPECT_NEAR(DegreesOf(ep2[2]), DegreesOf("LA52.1503882796868"), 1e-8);
        EXPECT_EQ(ep2[3], "LN21.0003163660116");
        EXPECT_EQ(ep2[4], "HT148.122");
        EXPECT_TRUE(lines[10].ends_with(",NE5"));
        EXPECT_EQ(lines[11], "GS,PN102,N 5790835.067,E 7500060.011,EL112.907,--sl");
    }
}

// A base stands at its point's height above the ellipsoid (plane height
// plus the undulation, as every epoch); a base at a point without a height
// is written at 100 m and the grid is not asked for it.
TEST(GenerateRawFile, BaseHeightIsAboveTheEllipsoidOrHundredWithoutAHeight) {
    SurveyEnvironment env;
    struct Case {
        std::string point;
        double height;
        double within; // the base's height change: up to 0.25 m
    };
    for (const Case& c : {Case{"101 5790715.062 7500000.004 112.353 sl", 112.353 + 33.412, 0.26},
                          Case{"101 5790715.062 7500000.004", 100.0, 0.0}}) {
        SCOPED_TRACE(c.point);
        GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", {c.point}));
        o.GridName = "kwazigeoida";
        ASSERT_TRUE(RunSeeded(o, 7).Written());
        const auto bases = RecordsOf(RawLines(o.RawFile), "BP");
        ASSERT_EQ(bases.size(), 1u);
        EXPECT_NEAR(NumberOf(Fields(bases[0])[4]), c.height, c.within) << bases[0];
    }
}

TEST(GenerateRawFile, SameSeedSameBytesOtherSeedOtherFile) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(40, 37.5)));
    o.ControlPointsFile = env.WritePoints("osnowa.txt", {"K1 5790100.00 7500100.00 101.00"});
    o.DoubleMeasurement = true;
    o.DoubleMeasurementPairs = false;
    ASSERT_TRUE(RunSeeded(o, 77).Written());
    const std::string first = test::ReadFile(o.RawFile);
    ASSERT_TRUE(RunSeeded(o, 77).Written());
    EXPECT_EQ(test::ReadFile(o.RawFile), first);
    ASSERT_TRUE(RunSeeded(o, 78).Written());
    EXPECT_NE(test::ReadFile(o.RawFile), first);
}

TEST(GenerateRawFile, DoubleMeasurementInPairs) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(
        env, env.WritePoints("punkty.txt", {"101 5790000.001 7500000.001 200.001 a", "102 5790050.001 7500000.001 b"}));
    o.DoubleMeasurement = true;
    o.SecondMeasurementSuffix = "p2";
    ASSERT_TRUE(RunSeeded(o, 21).Written());
    const auto lines = RawLines(o.RawFile);
    EXPECT_EQ(OccupiedNames(lines), (std::vector<std::string>{"101", "101p2", "102", "102p2"}));
    const auto gs = RecordsOf(lines, "GS");
    const auto ep = RecordsOf(lines, "EP");
    for (int pair = 0; pair < 2; ++pair) {
        const auto a = Fields(gs[2 * pair]);
        const auto b = Fields(gs[2 * pair + 1]);
        const double x = pair == 0 ? 5790000.001 : 5790050.001;
        const double h = pair == 0 ? 200.001 : 100.0; // no height: 100.000, no height change
        EXPECT_NEAR((NumberOf(a[2]) + NumberOf(b[2])) / 2, x, 0.00051);
        EXPECT_NEAR((NumberOf(a[3]) + NumberOf(b[3])) / 2, 7500000.001, 0.00051);
        EXPECT_NEAR((NumberOf(a[4]) + NumberOf(b[4])) / 2, h, 0.00051);
        EXPECT_LT(std::hypot(NumberOf(a[2]) - x, NumberOf(a[3]) - 7500000.001), 0.0265);
        if (pair == 1) {
            EXPECT_EQ(a[4], "EL100.000");
        }
        // Zero distance: 5 + 5 epochs + 0..9 s between the two.
        const int gap = SecondsOf(Fields(ep[2 * pair + 1])[1]) - SecondsOf(Fields(ep[2 * pair])[1]);
        EXPECT_GE(gap, 9);
        EXPECT_LE(gap, 20);
    }
}

TEST(GenerateRawFile, SecondSeriesStartsAfterAPauseWithTheNearestCopy) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(6, 80, "P")));
    o.DoubleMeasurement = true;
    o.DoubleMeasurementPairs = false;
    for (bool autoOrder : {true, false}) {
        SCOPED_TRACE(autoOrder);
        o.AutoOrder = autoOrder;
        ASSERT_TRUE(RunSeeded(o, 8).Written());
        const auto lines = RawLines(o.RawFile);
        const auto names = OccupiedNames(lines);
        ASSERT_EQ(names.size(), 12u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(names[i].find("p2"), std::string::npos);
            EXPECT_TRUE(names[6 + i].ends_with("p2"));
        }
        // With auto order the series starts with the copy of the point measured last.
        EXPECT_EQ(names[6], autoOrder ? names[5] + "p2" : "P1p2");
        const auto ep = RecordsOf(lines, "EP");
        const int pause = SecondsOf(Fields(ep[6])[1]) - SecondsOf(Fields(ep[5])[1]);
        EXPECT_GE(pause, 999);
        EXPECT_LE(pause, 1500);
        // The two measurements of a point mirror each other about it.
        const auto gs = RecordsOf(lines, "GS");
        for (int i = 0; i < 6; ++i) {
            const auto first = Fields(gs[i]);
            const auto it = std::find_if(gs.begin() + 6, gs.end(),
                                         [&](const std::string& r) { return Fields(r)[1] == first[1] + "p2"; });
            ASSERT_NE(it, gs.end());
            const auto second = Fields(*it);
            const int n = std::stoi(first[1].substr(3)) - 1;
            EXPECT_NEAR((NumberOf(first[2]) + NumberOf(second[2])) / 2, 5790000.123 + n * 80, 0.0051);
        }
    }
}

TEST(GenerateRawFile, OnlyCopiesOfASecondSeriesAreCutToTwentyCharacters) {
    SurveyEnvironment env;
    GenerationOptions o =
        OptionsFor(env, env.WritePoints("punkty.txt", {"1234567890123456789 5790000.001 7500000.001 1.001"}));
    o.DoubleMeasurement = true;
    o.DoubleMeasurementPairs = true;
    ASSERT_TRUE(RunSeeded(o, 3).Written());
    EXPECT_EQ(OccupiedNames(RawLines(o.RawFile)),
              (std::vector<std::string>{"1234567890123456789", "1234567890123456789p2"}));
    o.DoubleMeasurementPairs = false;
    ASSERT_TRUE(RunSeeded(o, 3).Written());
    EXPECT_EQ(OccupiedNames(RawLines(o.RawFile)),
              (std::vector<std::string>{"1234567890123456789", "1234567890123456789p"}));
}

TEST(GenerateRawFile, ControlPointsAndBenchmarksSplitEarlyAndLate) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(3, 60)));
    o.ControlPointsFile = env.WritePoints("osnowa.txt", {"K1 5790500.111 7500500.222 101.333", "K2 5790600.1 7500600.2",
                                                         "K3 5790700.000 7500700.000 103.000"});
    o.BenchmarksFile = env.WritePoints("repery.txt", {"R1 5790300 7500300 99.123", "R2 5790400.4 7500400 98.765"});
    o.ControlSuffix = "k";
    o.ControlEpochCount = 30;
    ASSERT_TRUE(RunSeeded(o, 99).Written());
    const auto lines = RawLines(o.RawFile);
    EXPECT_EQ(lines[3], "SP,PNK1,N 5790500.111,E 7500500.222,EL101.333,--");
    EXPECT_EQ(lines[4], "SP,PNK2,N 5790600.100,E 7500600.200,EL,--");
    EXPECT_EQ(lines[5], "SP,PNK3,N 5790700.000,E 7500700.000,EL103.000,--");
    EXPECT_EQ(lines[6], "SP,PNR1,N ,E ,EL99.123,--");
    EXPECT_EQ(lines[7], "SP,PNR2,N ,E ,EL98.765,--");
    EXPECT_EQ(lines[8], "JB,DT07-15-21");
    const auto names = OccupiedNames(lines);
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names[0], "K1k");
    EXPECT_EQ(names[1], "R1k");
    EXPECT_EQ((std::vector<std::string>(names.begin() + 5, names.end())),
              (std::vector<std::string>{"K2k", "K3k", "R2k"}));
    const auto gq = RecordsOf(lines, "GQ");
    for (int i : {0, 1, 5, 6, 7})
        EXPECT_TRUE(gq[i].ends_with(",NE30")) << gq[i];
    for (int i : {2, 3, 4})
        EXPECT_TRUE(gq[i].ends_with(",NE5")) << gq[i];
    // The control point without height keeps none: occupied at 100.000.
    const auto gs = RecordsOf(lines, "GS");
    EXPECT_EQ(Fields(gs[5])[4], "EL100.000");
    // Displaced by less than 0.1 m; the rough benchmark by less than 2 m.
    EXPECT_LT(std::hypot(NumberOf(Fields(gs[0])[2]) - 5790500.111, NumberOf(Fields(gs[0])[3]) - 7500500.222), 0.1);
    EXPECT_LT(std::hypot(NumberOf(Fields(gs[1])[2]) - 5790300, NumberOf(Fields(gs[1])[3]) - 7500300), 2.0);
    EXPECT_LT(std::hypot(NumberOf(Fields(gs[7])[2]) - 5790400.4, NumberOf(Fields(gs[7])[3]) - 7500400), 0.3);
    EXPECT_NEAR(NumberOf(Fields(gs[1])[4]), 99.123, 0.051);
}

TEST(GenerateRawFile, SingleControlPointIsOccupiedAfterTheDetails) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(2, 60)));
    o.ControlPointsFile = env.WritePoints("osnowa.txt", {"K1 5790500.111 7500500.222 101.333"});
    ASSERT_TRUE(RunSeeded(o, 4).Written());
    const auto lines = RawLines(o.RawFile);
    EXPECT_EQ(OccupiedNames(lines), (std::vector<std::string>{"1", "2", "K1k"}));
    // A new base precedes the late list, after travel and a set-up pause.
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return Tag(l) == "EP"; });
    ASSERT_NE(last, lines.rend());
    EXPECT_EQ(Tag(*(last + 1)), "BP");
}

TEST(GenerateRawFile, AntennaRecordsAndOffset) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(
        env, env.WritePoints("punkty.txt", {"1 5790000.123 7500000.456 100.123 a", "2 5790050.123 7500000.456",
                                            "3 5790100.123 7500000.456 100.5"}));
    o.AutoOrder = false;
    o.AntennaOffset = 0.125;
    ASSERT_TRUE(RunSeeded(o, 6).Written());
    auto lines = RawLines(o.RawFile);
    EXPECT_EQ(lines[2], "EQ,DCROVER,RX,RS0,VO0.1250");
    const auto ah = RecordsOf(lines, "AH");
    EXPECT_EQ(ah, (std::vector<std::string>{"AH,DCROVER,MA1.8000", "AH,DCROVER,MA99.0000", "AH,DCROVER,MA1.8000"}));
    // Point 2 without height: EL 100.000 and HT = N + 100 + 99 + offset.
    const auto gs = RecordsOf(lines, "GS");
    EXPECT_EQ(Fields(gs[1])[4], "EL100.000");
    // Every occupation: HT = N + H + antenna height + offset, N from the grid
    // at the occupation's latitude and longitude.
    const TGeoid geoid(env.GridsFolder() + "polska.gsf");
    double antenna = 0;
    std::string lastEpoch;
    int checked = 0;
    for (const std::string& line : lines) {
        if (Tag(line) == "AH")
            antenna = NumberOf(Fields(line)[2]);
        else if (Tag(line) == "EP")
            lastEpoch = line;
        else if (Tag(line) == "GS") {
            SCOPED_TRACE(line);
            ASSERT_FALSE(lastEpoch.empty());
            const auto ep = Fields(lastEpoch);
            const double n = geoid.GetUndulation(DegreesOf(ep[2]), DegreesOf(ep[3]));
            EXPECT_GT(n, 30.0);
            EXPECT_NEAR(NumberOf(ep[4]), n + NumberOf(Fields(line)[4]) + antenna + 0.125, 0.0006) << lastEpoch;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3);

    o.AntennaOffset = 0;
    o.AntennaHeight = 0;
    o.DetailPointsFile = env.WritePoints("wysokie.txt", {"1 5790000.123 7500000.456 100.123"});
    ASSERT_TRUE(RunSeeded(o, 6).Written());
    lines = RawLines(o.RawFile);
    EXPECT_TRUE(RecordsOf(lines, "AH").empty());
    EXPECT_TRUE(RecordsOf(lines, "EQ").empty());
}

TEST(GenerateRawFile, SecondAntennaHeightNowAndThen) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(400, 20)));
    o.SecondAntennaHeight = 2.2;
    ASSERT_TRUE(RunSeeded(o, 12).Written());
    const auto lines = RawLines(o.RawFile);
    int second = 0;
    std::string current;
    for (const std::string& line : lines) {
        if (Tag(line) == "AH") {
            EXPECT_NE(line, current); // written only when the height changes
            current = line;
        } else if (Tag(line) == "EP" && current == "AH,DCROVER,MA2.2000") {
            ++second;
        }
    }
    EXPECT_GT(second, 0);
    EXPECT_LT(second, 30);
}

// The failure table: what refuses, with which message, and that nothing is written.
TEST(GenerateRawFile, RefusalsLeaveNoFile) {
    SurveyEnvironment env;
    struct Case {
        const char* name;
        std::vector<std::string> points;
        const char* message;
    } cases[] = {
        {"empty", {}, "Brak punktów w pliku z pikietami"},
        {"outside every zone", {"1 100.000 200.000 1.0"}, "Nie rozpoznano układu współrzędnych: punkt „1”"},
        {"zone outside the catalogue", {"1 150000.000 150000.000 1.0"}, "Nie rozpoznano układu współrzędnych: układ"},
        {"comma in a number", {"1 5790000.123 7500000.456 100.0", "2,5 5790010.123 7500000.456 100.0"}, "„2,5”"},
        {"outside the geoid grid", {"1 5790000.123 7500000.456 100.0", "9 5800000.123 7510000.456 100.0"}, "„9”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.Messages.entries.clear();
        GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", c.points));
        o.GridName = "kwazigeoida"; // covers 52.0..52.5 N only
        o.RawFile = env.File(std::string("wynik-") + std::to_string(&c - cases) + ".raw");
        EXPECT_FALSE(RunSeeded(o, 1).Written());
        EXPECT_FALSE(std::filesystem::exists(o.RawFile));
        ASSERT_FALSE(env.Messages.entries.empty());
        EXPECT_EQ(env.Messages.entries.back().kind, MessageKind::Error);
        EXPECT_NE(env.Messages.entries.back().text.find(c.message), std::string::npos)
            << env.Messages.entries.back().text;
        if (std::string(c.message).find("układu") != std::string::npos) { // the zone file read is named
            EXPECT_NE(env.Messages.entries.back().text.find("„" + ProjectionFilePath() + "”"), std::string::npos)
                << env.Messages.entries.back().text;
        }
    }
}

// The zone check holds for every list: a control point or a benchmark of
// another zone refuses the run as a detail point would.
TEST(GenerateRawFile, ControlPointOrBenchmarkOutsideTheZoneIsRefused) {
    SurveyEnvironment env;
    const std::string inside = "Z1 5790500.111 7500500.222 101.333";
    const std::string outside = "Z9 5790835.067 6500060.011 101.333"; // zone 2000/6
    const struct {
        const char* name;
        std::vector<std::string> control, benchmarks;
        const char* file;
    } cases[] = {
        {"control point", {inside, outside}, {inside}, "osnowa.txt"},
        {"benchmark", {inside}, {inside, outside}, "repery.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.Messages.entries.clear();
        GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(3, 60)));
        o.ControlPointsFile = env.WritePoints("osnowa.txt", c.control);
        o.BenchmarksFile = env.WritePoints("repery.txt", c.benchmarks);
        EXPECT_FALSE(RunSeeded(o, 5).Written());
        EXPECT_FALSE(std::filesystem::exists(o.RawFile));
        ASSERT_FALSE(env.Messages.entries.empty());
        const auto& last = env.Messages.entries.back();
        EXPECT_EQ(last.kind, MessageKind::Error);
        for (const std::string& part : {std::string("poza strefą „2000/7”"), std::string("liczba punktów: 1"),
                                        "„Z9” z pliku „" + env.File(c.file) + "”", std::string("Y 6500060.011")})
            EXPECT_NE(last.text.find(part), std::string::npos) << part << "\n" << last.text;
    }
}

// Messages with whether the output existed when each was shown.
class MessagesWithOutput : public UserMessages {
public:
    explicit MessagesWithOutput(std::string output) : FOutput(std::move(output)) {}
    void Show(MessageKind kind, std::string_view text) override {
        entries.push_back({kind, std::string(text)});
        outputExisted.push_back(std::filesystem::exists(FOutput));
    }
    std::vector<RecordingMessages::Entry> entries;
    std::vector<bool> outputExisted;

private:
    std::string FOutput;
};

// Runs that go on are warned about, each warning before the output is
// opened; with both lists empty each is named.
TEST(GenerateRawFile, EmptyListsAndOnePointDaysAreWarnedAboutBeforeTheOutput) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(3, 60)));
    o.ControlPointsFile = env.WritePoints("osnowa.txt", {});
    o.BenchmarksFile = env.WritePoints("repery.txt", {});
    o.StartHour = 16;
    o.EndHour = 16;
    MessagesWithOutput messages(o.RawFile);
    TRandom rng(2);
    ASSERT_TRUE(GenerateRawFile(o, {rng, messages}).Written());
    ASSERT_EQ(messages.entries.size(), 3u);
    const char* expected[] = {"Brak punktów w pliku z osnową „", "Brak punktów w pliku z reperami „",
                              "Minimalna godzina rozpoczęcia pomiaru (16) nie jest wcześniejsza niż maksymalna "
                              "godzina zakończenia (16): każdy dzień pracy obejmie tylko jeden punkt."};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(messages.entries[i].kind, MessageKind::Warning) << messages.entries[i].text;
        EXPECT_EQ(messages.entries[i].text.rfind(expected[i], 0), 0u) << messages.entries[i].text;
        EXPECT_FALSE(messages.outputExisted[i]) << messages.entries[i].text;
    }
    const auto lines = RawLines(o.RawFile);
    EXPECT_EQ(OccupiedNames(lines), (std::vector<std::string>{"1", "2", "3"}));
    // Every working day holds one point, as warned.
    EXPECT_EQ(RecordsOf(lines, "JB").size(), 4u); // the job record and three days

    // Hours that leave room for a day give no warning.
    MessagesWithOutput quiet(o.RawFile);
    o.ControlPointsFile.clear();
    o.BenchmarksFile.clear();
    o.StartHour = 15;
    TRandom again(2);
    ASSERT_TRUE(GenerateRawFile(o, {again, quiet}).Written());
    EXPECT_TRUE(quiet.entries.empty());
}

// Every number of the settings outside its range, or not finite, is refused
// by the field's name before anything is read; an existing output stays.
TEST(GenerateRawFile, SettingsOutsideTheirRangesAreRefusedByName) {
    SurveyEnvironment env;
    const GenerationOptions base = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(2, 60)));
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        void (*change)(GenerationOptions&, double);
        double value;
        const char* says;
    } cases[] = {
        {[](GenerationOptions& o, double v) { o.AntennaHeight = v; }, 1e308, "Wysokość anteny: wartość 1e+308 m"},
        {[](GenerationOptions& o, double v) { o.AntennaHeight = v; }, -0.001, "Wysokość anteny: wartość -0.001 m"},
        {[](GenerationOptions& o, double v) { o.AntennaHeight = v; }, std::nan(""), "Wysokość anteny: wartość nan"},
        {[](GenerationOptions& o, double v) { o.SecondAntennaHeight = v; }, inf,
         "Dodatkowa wysokość anteny: wartość inf"},
        {[](GenerationOptions& o, double v) { o.AntennaOffset = v; }, 10.001, "Ofset anteny: wartość 10.001 m"},
        {[](GenerationOptions& o, double v) { o.AntennaOffset = v; }, -inf, "Ofset anteny: wartość -inf"},
        {[](GenerationOptions& o, double v) { o.EpochCount = static_cast<int>(v); }, 0, "Liczba epok: wartość 0"},
        {[](GenerationOptions& o, double v) { o.ControlEpochCount = static_cast<int>(v); }, 101, "Liczba epok punktów"},
        {[](GenerationOptions& o, double v) { o.StartHour = static_cast<int>(v); }, 3, "Minimalna godzina"},
        {[](GenerationOptions& o, double v) { o.EndHour = static_cast<int>(v); }, 23, "Maksymalna godzina"},
        {[](GenerationOptions& o, double v) { o.Threads = static_cast<int>(v); }, 257, "Liczba wątków"},
        {[](GenerationOptions& o, double v) { o.StartDate = v; }, inf, "Pierwszy dzień pomiaru inf"},
    };
    test::WriteFile(base.RawFile, "poprzedni\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        GenerationOptions o = base;
        c.change(o, c.value);
        env.Messages.entries.clear();
        EXPECT_FALSE(RunSeeded(o, 1).Written());
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
        EXPECT_EQ(env.Messages.entries[0].text.rfind(c.says, 0), 0u) << env.Messages.entries[0].text;
        EXPECT_EQ(test::ReadFile(base.RawFile), "poprzedni\r\n");
    }
    // Both ends of every range are taken.
    for (const double height : {AntennaHeightRange.Min, AntennaHeightRange.Max}) {
        GenerationOptions o = base;
        o.AntennaHeight = height;
        o.SecondAntennaHeight = height;
        o.AntennaOffset = height == 0 ? AntennaOffsetRange.Min : AntennaOffsetRange.Max;
        EXPECT_TRUE(RunSeeded(o, 1).Written()) << height;
    }
}

// The n-th working day from `start` (itself when it is one), weekends off.
double NthWorkingDay(double start, int n) {
    double day = start;
    for (int found = 0;; day += 1) {
        if (DayOfWeek(day) == Saturday || DayOfWeek(day) == Sunday)
            continue;
        if (++found == n)
            return day;
    }
}

// The file keeps two-digit years: a first day outside 1980..2079 is refused
// up front, and a schedule running past 2079 is refused naming its last
// day, with any number of threads; an existing output stays as it was.
TEST(GenerateRawFile, SchedulesStayWithinTheYearsTheFileCanHold) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(30, 25)));
    test::WriteFile(o.RawFile, "poprzedni\r\n");
    for (const double start : {EncodeDate(2099, 7, 15), EncodeDate(1960, 7, 15), EncodeDate(1979, 12, 31)}) {
        SCOPED_TRACE(FormatIsoDate(start));
        o.StartDate = start;
        env.Messages.entries.clear();
        EXPECT_FALSE(RunSeeded(o, 1).Written());
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_EQ(env.Messages.entries[0].text.rfind("Pierwszy dzień pomiaru " + FormatIsoDate(start), 0), 0u)
            << env.Messages.entries[0].text;
        EXPECT_NE(env.Messages.entries[0].text.find("od 1980-01-01 do 2079-12-31"), std::string::npos);
    }
    // Saturday 2079-12-30 would be worked on the Monday after: 2080.
    o.StartDate = EncodeDate(2079, 12, 30);
    env.Messages.entries.clear();
    EXPECT_FALSE(RunSeeded(o, 1).Written());
    ASSERT_EQ(env.Messages.entries.size(), 1u);
    EXPECT_EQ(env.Messages.entries[0].text.rfind("Pierwszy dzień pomiaru 2080-01-01", 0), 0u)
        << env.Messages.entries[0].text;

    // One point a day: thirty working days from 2079-12-01.
    o.StartHour = 18;
    o.EndHour = 14;
    o.StartDate = EncodeDate(2079, 12, 1);
    const std::string last = FormatIsoDate(NthWorkingDay(o.StartDate, 30));
    ASSERT_EQ(last.substr(0, 4), "2080");
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(env.File("")))
        listing.push_back(entry.path().string());
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        o.Threads = threads;
        env.Messages.entries.clear();
        EXPECT_FALSE(RunSeeded(o, 1).Written());
        ASSERT_EQ(env.Messages.entries.size(), 2u); // the one-point days, then the refusal
        EXPECT_EQ(env.Messages.entries[1].kind, MessageKind::Error);
        EXPECT_EQ(env.Messages.entries[1].text.rfind("Harmonogram pomiaru sięga dnia " + last + ", a plik RAW", 0), 0u)
            << env.Messages.entries[1].text;
        EXPECT_EQ(test::ReadFile(o.RawFile), "poprzedni\r\n");
        std::vector<std::string> after;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(env.File("")))
            after.push_back(entry.path().string());
        EXPECT_EQ(after, listing) << "no temporary file is left";
    }
    // Ending on the last working day of 2079 is written, its years read back.
    o.StartDate = EncodeDate(2079, 11, 20);
    ASSERT_EQ(FormatIsoDate(NthWorkingDay(o.StartDate, 30)), "2079-12-29");
    env.Messages.entries.clear();
    ASSERT_TRUE(RunSeeded(o, 1).Written());
    const auto days = RecordsOf(RawLines(o.RawFile), "JB");
    EXPECT_EQ(days.back(), "JB,DT12-29-79");
}

// Measuring twice needs a suffix that tells the two measurements apart.
TEST(GenerateRawFile, AnEmptySecondSuffixIsRefusedOnlyWhenPointsAreMeasuredTwice) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(2, 60)));
    o.SecondMeasurementSuffix = "";
    EXPECT_TRUE(RunSeeded(o, 1).Written()); // single measurement: the suffix is not used
    o.DoubleMeasurementControl = true;      // without control points or benchmarks nothing is measured twice
    EXPECT_TRUE(RunSeeded(o, 1).Written());
    for (const bool pairs : {true, false}) {
        o.DoubleMeasurement = true;
        o.DoubleMeasurementPairs = pairs;
        env.Messages.entries.clear();
        std::filesystem::remove(o.RawFile);
        EXPECT_FALSE(RunSeeded(o, 1).Written());
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_EQ(env.Messages.entries[0].text.rfind("Przyrostek numeru dla drugiego pomiaru jest pusty", 0), 0u);
        EXPECT_FALSE(std::filesystem::exists(o.RawFile));
    }
    o.DoubleMeasurement = false;
    o.ControlPointsFile = env.WritePoints("osnowa.txt", {"K1 5790500.111 7500500.222 101.333"});
    env.Messages.entries.clear();
    EXPECT_FALSE(RunSeeded(o, 1).Written());
    ASSERT_EQ(env.Messages.entries.size(), 1u);
}

// The zone is judged by the coordinates as listed: a point exactly on the
// zone's edge, which the millimetre noise would move to either side, is
// refused for every seed.
TEST(GenerateRawFile, APointOnTheZonesEdgeIsJudgedTheSameForEverySeed) {
    SurveyEnvironment env;
    // 2000/7 spans Y 7390000..7610000, edges excluded.
    const GenerationOptions o = OptionsFor(
        env, env.WritePoints("punkty.txt", {"1 5790000.12 7500000.45 100.0", "2 5790100.12 7390000.00 100.0"}));
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        env.Messages.entries.clear();
        EXPECT_FALSE(RunSeeded(o, seed).Written());
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_NE(env.Messages.entries[0].text.find("poza strefą „2000/7”"), std::string::npos)
            << env.Messages.entries[0].text;
        EXPECT_NE(env.Messages.entries[0].text.find("X 5790100.120, Y 7390000.000"), std::string::npos)
            << env.Messages.entries[0].text;
    }
    // The first point itself on the edge: no zone, whatever the seed.
    const GenerationOptions edge = OptionsFor(env, env.WritePoints("brzeg.txt", {"1 5790000.12 7610000.00 100.0"}));
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        env.Messages.entries.clear();
        EXPECT_FALSE(RunSeeded(edge, seed).Written()) << seed;
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_EQ(env.Messages.entries[0].text.rfind("Nie rozpoznano układu współrzędnych", 0), 0u);
    }
}

TEST(GenerateRawFile, OutputNeverOverwritesAnInput) {
    SurveyEnvironment env;
    const std::string detail = env.WritePoints("punkty.txt", PointLine(2, 60));
    const std::string control = env.WritePoints("osnowa.txt", {"K1 5790500.111 7500500.222 101.333"});
    const std::string link = env.File("dowiazanie.raw");
    std::filesystem::create_symlink(control, link);
    const std::string detailBytes = test::ReadFile(detail);
    const std::string controlBytes = test::ReadFile(control);
    GenerationOptions o = OptionsFor(env, detail);
    o.ControlPointsFile = control;
    for (const std::string& out : {std::string(), detail, link, env.GridsFolder() + "polska.gsf"}) {
        SCOPED_TRACE(out);
        env.Messages.entries.clear();
        o.RawFile = out;
        EXPECT_FALSE(RunSeeded(o, 1).Written());
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Error);
    }
    EXPECT_EQ(test::ReadFile(detail), detailBytes);
    EXPECT_EQ(test::ReadFile(control), controlBytes);
}

TEST(GenerateRawFile, CommaInASuffixOrJobNameIsRefused) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(2, 60)));
    o.ControlSuffix = "k,1";
    EXPECT_FALSE(RunSeeded(o, 1).Written());
    o.ControlSuffix = "k";
    o.RawFile = env.File("po,miar.raw");
    EXPECT_FALSE(RunSeeded(o, 1).Written());
    EXPECT_FALSE(std::filesystem::exists(o.RawFile));
    EXPECT_EQ(env.Messages.entries.size(), 2u);
}

// The job name comes from the RAW file's name and is written in
// Windows-1250: letters the code page lacks become "?", and the warning
// names them; Polish letters stay as they are.
TEST(GenerateRawFile, JobNameLettersWindows1250LacksAreNamed) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(2, 60)));
    o.RawFile = env.File("żółw.raw");
    ASSERT_TRUE(RunSeeded(o, 1).Written());
    EXPECT_TRUE(env.Messages.entries.empty());
    EXPECT_EQ(RawLines(o.RawFile).at(0).rfind("JB,NMżółw,DT", 0), 0u) << RawLines(o.RawFile).at(0);
    o.RawFile = env.File("жółw →.raw");
    ASSERT_TRUE(RunSeeded(o, 1).Written());
    ASSERT_EQ(env.Messages.entries.size(), 1u);
    EXPECT_EQ(env.Messages.entries[0].kind, MessageKind::Warning);
    EXPECT_EQ(env.Messages.entries[0].text,
              "Nazwa zadania „жółw →” (z nazwy pliku RAW) zawiera znaki, których nie ma w kodowaniu Windows-1250: "
              "„ж”, „→”. W pliku RAW zapisano ją jako „?ółw ?”.");
    EXPECT_EQ(RawLines(o.RawFile).at(0).rfind("JB,NM?ółw ?,DT", 0), 0u) << RawLines(o.RawFile).at(0);
}

// A base set up 40 m around a point 0.5 m inside the grid's northern edge
// would step outside about every other time: the point is refused before
// anything is written, whatever the seed; without a height it asks the grid
// at its own position only and is accepted.
TEST(GenerateRawFile, PointWhoseBaseMayLeaveTheGridIsRefusedUpFront) {
    SurveyEnvironment env;
    // Latitude 52.5 (the grid's edge) lies at about X 5818520 on Y 7500000.
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", {"E1 5818519.400 7500000.000 100.000"}));
    o.GridName = "kwazigeoida";
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        env.Messages.entries.clear();
        EXPECT_FALSE(RunSeeded(o, seed).Written());
        EXPECT_FALSE(std::filesystem::exists(o.RawFile));
        ASSERT_EQ(env.Messages.entries.size(), 1u);
        EXPECT_NE(env.Messages.entries[0].text.find("„E1”"), std::string::npos) << env.Messages.entries[0].text;
    }
    o.DetailPointsFile = env.WritePoints("punkty.txt", {"E1 5818519.400 7500000.000"});
    EXPECT_TRUE(RunSeeded(o, 1).Written());
}

// A grid of 0.01-degree cells over 52.0-52.5 N, 20.9-21.1 E whose one node
// at 52.30 N, 21.00 E has no value, and a dense 50 m square of 441 points
// (enough for the list to be judged by its bounding rectangle): around
// 52.10 N the list is run, around 52.30 N every point is refused.
TEST(GenerateRawFile, DenseListsNearANodeWithoutValueAreJudgedAsEachPointWouldBe) {
    SurveyEnvironment env;
    std::string grid = "52.0\r\n20.9\r\n52.5\r\n21.1\r\n20\r\n50\r\n"; // 20 columns of longitude, 50 rows
    for (int row = 0; row <= 50; ++row)
        for (int col = 0; col <= 20; ++col)
            grid += row == 30 && col == 10 ? "N\r\n" : "33.4000\r\n";
    test::WriteFile(env.GridsFolder() + "dziura.gsf", grid);
    auto square = [](double centreX) {
        std::vector<std::string> lines;
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j)
                lines.push_back("P" + std::to_string(i * 21 + j) + " " + FormatFixed(3, centreX - 25 + 2.5 * i) + " " +
                                FormatFixed(3, 7499975 + 2.5 * j) + " 100.000");
        return lines;
    };
    struct Case {
        double centreX; // on the central meridian of zone 2000/7
        bool runs;
    };
    for (const Case& c : {Case{5774450.0, true}, Case{5796700.0, false}}) {
        SCOPED_TRACE(c.centreX);
        env.Messages.entries.clear();
        GenerationOptions o = OptionsFor(env, env.WritePoints("gesto.txt", square(c.centreX)));
        o.GridName = "dziura";
        EXPECT_EQ(RunSeeded(o, 3).Written(), c.runs);
        EXPECT_EQ(std::filesystem::exists(o.RawFile), c.runs);
        if (!c.runs) {
            ASSERT_EQ(env.Messages.entries.size(), 1u);
            EXPECT_NE(env.Messages.entries[0].text.find("liczba punktów: 441"), std::string::npos)
                << env.Messages.entries[0].text;
        }
        std::filesystem::remove(o.RawFile);
    }
}

TEST(GenerateRawFile, UnreadableGridIsBadInputBeforeTheFileExists) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(2, 60)));
    o.GridName = "brak";
    const RunResult noGrid = RunSeeded(o, 1);
    EXPECT_EQ(noGrid.Status, RunStatus::BadInput);
    EXPECT_EQ(noGrid.File, env.GridsFolder() + "brak.gsf");
    EXPECT_FALSE(std::filesystem::exists(o.RawFile));
    o.GridName = "polska";
    o.RawFile = env.File("brak-folderu/pomiar.raw");
    const RunResult noFolder = RunSeeded(o, 1);
    EXPECT_EQ(noFolder.Status, RunStatus::BadInput);
    EXPECT_EQ(noFolder.File, o.RawFile);
}

// A run on a thread whose processor computes extended values with 53-bit
// significands (or any other setting than 64 bits rounded to nearest) would
// write other digits: it ends as a program error and writes nothing, on one
// thread or several.
TEST(GenerateRawFile, RefusesToRunWithAnotherPrecision) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", {"1 5790000.123 7500000.456 100.0"}));
    o.GridName = "kwazigeoida";
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        o.Threads = threads;
        o.RawFile = env.File("wynik-" + std::to_string(threads) + ".raw");
        fpu_control_t saved = 0;
        _FPU_GETCW(saved);
        const fpu_control_t doublePrecision = (saved & ~static_cast<fpu_control_t>(_FPU_EXTENDED)) | _FPU_DOUBLE;
        _FPU_SETCW(doublePrecision);
        const RunResult result = RunSeeded(o, 1);
        _FPU_SETCW(saved);
        EXPECT_EQ(result.Status, RunStatus::ProgramError);
        EXPECT_NE(result.Text.find("Błąd programu: procesor nie liczy"), std::string::npos) << result.Text;
        EXPECT_FALSE(std::filesystem::exists(o.RawFile));
        EXPECT_TRUE(RunSeeded(o, 1).Written());
    }
}

} // namespace
} // namespace satrove
