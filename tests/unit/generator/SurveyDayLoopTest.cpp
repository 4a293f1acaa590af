// The survey day loop: the first working day of the calendar, the working
// hours, the breakfast break and interruptions as whole runs show them, and
// the travel time between points with its draws.

#include "generator/SurveyDayLoop.h"

#include "SurveyEnvironment.h"
#include "SurveyRuns.h"
#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"
#include "platform/Random.h"
#include "points/GeoPointGNSS.h"
#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace satrove {
namespace {

using test::Fields;
using test::OptionsFor;
using test::PointAt;
using test::PointLine;
using test::RawLines;
using test::RecordsOf;
using test::RunSeeded;
using test::SecondsOf;
using test::SeedAfter;
using test::SurveyEnvironment;
using test::Tag;

// A start date, the weekend days that are worked, and the first day expected in the file, spelled
// month-day-year as in the records.
struct CalendarCase {
    int year, month, day;
    bool saturdays, sundays;
    const char* firstDay;
    // GoogleTest finds this by argument lookup and names a failing case by its date and flags
    // instead of dumping its bytes.
    friend void PrintTo(const CalendarCase& c, std::ostream* os) {
        *os << c.year << "-" << c.month << "-" << c.day << (c.saturdays ? " sat" : "") << (c.sundays ? " sun" : "");
    }
};

class Calendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(Calendar, FirstWorkingDay) {
    const CalendarCase& c = GetParam();
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(2, 50)));
    o.StartDate = EncodeDate(c.year, c.month, c.day) + 0.75; // a time of day is ignored
    o.WorkSaturdays = c.saturdays;
    o.WorkSundays = c.sundays;
    ASSERT_TRUE(RunSeeded(o, 5).Written());
    const auto lines = RawLines(o.RawFile);
    // The heading keeps the chosen start date even when nobody works that day; only the day
    // record, the fourth line, moves. A start on Saturday 17 July gives 07-17-21 here and 07-19-21
    // there.
    EXPECT_EQ(lines[0], "JB,NMpomiar,DT" + RawDate(EncodeDate(c.year, c.month, c.day)));
    EXPECT_EQ(lines[3], std::string("JB,DT") + c.firstDay);
}

// 15 July 2021 is a Thursday, the 17th a Saturday and the 18th a Sunday. A weekend start moves to
// the next day that is worked: Saturday goes to Sunday if only Sundays are worked, otherwise to
// Monday unless Saturdays are worked.
INSTANTIATE_TEST_SUITE_P(SurveyDay, Calendar,
                         ::testing::Values(CalendarCase{2021, 7, 15, false, false, "07-15-21"},
                                           CalendarCase{2021, 7, 17, false, false, "07-19-21"},
                                           CalendarCase{2021, 7, 18, true, false, "07-19-21"},
                                           CalendarCase{2021, 7, 17, false, true, "07-18-21"},
                                           CalendarCase{2021, 7, 17, true, false, "07-17-21"}));

// The working day is over before it begins, yet each day still gets one point, so the run moves on
// and ends: four points take four days.
TEST(SurveyDay, StartHourAfterEndHourGivesOnePointPerDay) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(4, 30)));
    o.StartHour = 18;
    o.EndHour = 14;
    o.DoubleMeasurement = true; // pairs: two occupations per day
    ASSERT_TRUE(RunSeeded(o, 11).Written());
    const auto lines = RawLines(o.RawFile);
    std::vector<std::string> days;
    std::vector<int> occupationsPerDay;
    for (const std::string& line : lines) {
        // The heading also starts with JB but goes on with NM, so only day records open a new
        // count.
        if (line.starts_with("JB,DT")) {
            days.push_back(line.substr(5));
            occupationsPerDay.push_back(0);
        } else if (Tag(line) == "EP") {
            // An occupation before any day record would make back() undefined, so the test ends
            // here instead.
            ASSERT_FALSE(occupationsPerDay.empty());
            ++occupationsPerDay.back();
            EXPECT_GE(SecondsOf(Fields(line)[1]), 18 * 3600);
        }
    }
    // Thursday, Friday, then Monday and Tuesday: weekends are not worked.
    EXPECT_EQ(days, (std::vector<std::string>{"07-15-21", "07-16-21", "07-19-21", "07-20-21"}));
    EXPECT_EQ(occupationsPerDay, (std::vector<int>{2, 2, 2, 2}));
}

TEST(SurveyDay, BreakfastBreakPlacementAndNewBase) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(120, 100)));
    o.AutoOrder = false;
    for (std::uint32_t seed : {3u, 333u, 33333u}) {
        SCOPED_TRACE(seed);
        ASSERT_TRUE(RunSeeded(o, seed).Written());
        const auto lines = RawLines(o.RawFile);
        int previous = -1;
        int breaks = 0;
        bool baseSincePrevious = false;
        for (const std::string& line : lines) {
            if (Tag(line) == "BP")
                baseSincePrevious = true;
            if (Tag(line) != "EP")
                continue;
            const int now = SecondsOf(Fields(line)[1]);
            // Splits breakfast from everything else: a 100 m move takes under 3 minutes, and one
            // with an interruption under 8, while the break lasts at least 1500 s.
            if (previous >= 0 && now - previous > 1000) {
                ++breaks;
                // Due between 11:30 and 12:05, over 1500 to 1999 s later.
                EXPECT_GE(now, 11 * 3600 + 30 * 60 + 1500);
                // Together the two limits put the first occupation after breakfast between
                // 11:55:00 and 12:38:19.
                EXPECT_LE(now, 12 * 3600 + 5 * 60 + 1999);
                EXPECT_TRUE(baseSincePrevious);
            }
            previous = now;
            // Cleared only after the check, so a base counts for the one gap in which it was set
            // up.
            baseSincePrevious = false;
        }
        EXPECT_EQ(breaks, 1);
    }
}

// More than 15 minutes without a stored point calls for a new base: over
// many seeds (breakfasts without a random new base among them), every pair
// of consecutive occupations more than 900 s apart has a base between them.
TEST(SurveyDay, LongPauseWithoutAStoredPointSetsUpANewBase) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(120, 100)));
    o.AutoOrder = false;
    int longPauses = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        ASSERT_TRUE(RunSeeded(o, seed).Written());
        int previous = -1;
        bool baseSincePrevious = false;
        for (const std::string& line : RawLines(o.RawFile)) {
            // A day record counts as well, so the change to another day is not taken for a pause
            // without a base.
            if (Tag(line) == "BP" || Tag(line) == "JB")
                baseSincePrevious = true;
            if (Tag(line) != "EP")
                continue;
            const int now = SecondsOf(Fields(line)[1]);
            if (previous >= 0 && now - previous > 900) {
                ++longPauses;
                EXPECT_TRUE(baseSincePrevious) << line;
            }
            previous = now;
            baseSincePrevious = false;
        }
    }
    // Guards against an empty pass: if no gap went over 900 s, the check in the loop would never
    // run. One breakfast for each of the 20 seeds is enough.
    EXPECT_GE(longPauses, 20);
}

TEST(SurveyDay, WithoutBreakfastNoLongPause) {
    SurveyEnvironment env;
    GenerationOptions o = OptionsFor(env, env.WritePoints("punkty.txt", PointLine(120, 100)));
    o.AutoOrder = false;
    o.BreakfastBreak = false;
    ASSERT_TRUE(RunSeeded(o, 3).Written());
    int previous = -1;
    for (const std::string& line : RecordsOf(RawLines(o.RawFile), "EP")) {
        // Times are seconds of the day, so the gaps make sense only while all 120 occupations fall
        // on one day.
        const int now = SecondsOf(Fields(line)[1]);
        if (previous >= 0) {
            // 100 m at equal heights: 155 + 5 epochs + 0..9 s, or an interruption of 190..299 s more.
            const int gap = now - previous;
            // The records hold whole seconds, so each range is a little wider than the sums: 155 +
            // 5 = 160 gives the lower limit 159, and 160 + 190 = 350 gives 349.
            EXPECT_TRUE((gap >= 159 && gap <= 170) || (gap >= 349 && gap <= 470)) << gap;
        }
        previous = now;
    }
}

// Effort is the distance plus twice the climb, and it sets the duration. For 100 m on the level
// that is 5 + 5 epochs + 150 s, plus a draw of 0 to 9 s: 160 to 169 s.
TEST(TravelTime, ShortAndLongMovesAndTheirDraws) {
    struct Case {
        double distance;
        double fromH, toH;
        double least, most;
    } cases[] = {
        {100, 50, 50, 155 + 5, 164 + 5},                      // short move: 5 + epochs + 0..9 + 1.5 d
        {100, 50, NoValue, 161 + 5, 170 + 5},                 // a missing height counts 2 m, 4 m of effort
        {1500, 50, 50, 120 + 5, 149 + 5},                     // long move: 30 + epochs + 0..29 + 0.06 d
        {0, 50, 50, 10, 19},                                  // the double-measurement pause
        {500, 10, 60, 5 + 5 + 1.5 * 600, 14 + 5 + 1.5 * 600}, // climbing counts double: 600 m
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 200; ++seed) {
            TGeoPointGNSS from = PointAt(5790000, 7500000, c.fromH);
            TGeoPointGNSS to = PointAt(5790000 + c.distance, 7500000, c.toH);
            // The clock counts days, so this is noon on 15 July 2021, and the difference is
            // multiplied by 86400 to get seconds.
            double clock = 44392.5;
            bool newBase = false;
            TRandom rng(seed);
            // The destination comes before the starting point. Swapping them would turn the climb
            // from 10 to 60 m into a descent.
            AddTravelTime(rng, to, from, clock, newBase, 5);
            // Three draws are used for short, long and zero moves alike, so the length of a move
            // does not shift the random numbers that follow it.
            ASSERT_EQ(rng.Seed(), SeedAfter(seed, 3));
            const double seconds = (clock - 44392.5) * 86400;
            // Near 44392 days a double steps by about 6e-7 s, so a value on the limit may land
            // just beside it.
            EXPECT_GE(seconds, c.least - 1e-6) << c.distance;
            EXPECT_LE(seconds, c.most + 1e-6) << c.distance;
            // The largest effort in the table is 1500 m, below the 2000 m at which a new base
            // becomes possible.
            EXPECT_FALSE(newBase);
        }
    }
}

// The limit is 2000 m plus a draw below 500. A move of 2500 m exceeds it with every seed, while
// 2200 m does so only for draws below 200: 150 raises the flag, 200 does not.
TEST(TravelTime, LongEffortRaisesTheNewBaseFlag) {
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        TGeoPointGNSS from = PointAt(5790000, 7500000, 50);
        TGeoPointGNSS far = PointAt(5792500, 7500000, 50);
        TGeoPointGNSS mid = PointAt(5792200, 7500000, 50);
        double clock = 0;
        bool newBase = false;
        TRandom rng(seed);
        AddTravelTime(rng, far, from, clock, newBase, 5);
        EXPECT_TRUE(newBase);
        // The first call left the flag raised, which would hide whether the second one raises it.
        newBase = false;
        // A second generator with the same seed foretells the draw, which works only while
        // AddTravelTime draws the limit before anything else.
        const bool expected = 2200.0 > 2000 + TRandom(seed).Random(500);
        // The first call has used up draws, so the generator is set back to where the prediction
        // started.
        rng.SetSeed(seed);
        AddTravelTime(rng, mid, from, clock, newBase, 5);
        EXPECT_EQ(newBase, expected);
    }
}

} // namespace
} // namespace satrove
