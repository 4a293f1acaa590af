// The field book's date helpers: day counts from 30 December 1899, the day
// of the week, the whole-day part and the "YYYY-MM-DD" text of the start
// date.

#include "fieldbook/DateTime.h"

#include <gtest/gtest.h>

#include <string>

namespace satrove {
namespace {

struct CalendarDay {
    int year, month, day;
    double count;
    int weekday; // 1 = Sunday ... 7 = Saturday
    const char* iso;
};

// Day counts worked out from 30 December 1899 = 0 (a Saturday): leap days
// of ordinary, century and 400-year leap years, and the ends of the range.
constexpr CalendarDay kDays[] = {
    {1899, 12, 30, 0, 7, "1899-12-30"},    {1900, 1, 1, 2, 2, "1900-01-01"},
    {1900, 3, 1, 61, 5, "1900-03-01"},     {2000, 2, 29, 36585, 3, "2000-02-29"},
    {2000, 3, 1, 36586, 4, "2000-03-01"},  {2021, 7, 15, 44392, 5, "2021-07-15"},
    {2021, 7, 17, 44394, 7, "2021-07-17"}, {2021, 7, 18, 44395, 1, "2021-07-18"},
    {2100, 3, 1, 73110, 2, "2100-03-01"},  {9999, 12, 31, 2958465, 6, "9999-12-31"},
};

TEST(DateTime, DayCountsWeekdaysAndTextsOfCalendarDays) {
    for (const CalendarDay& c : kDays) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.count);
        // A time of day changes neither the date nor the weekday.
        for (double time : {0.0, 0.25, 0.999988}) {
            int year = 0, month = 0, day = 0;
            DecodeDate(c.count + time, year, month, day);
            EXPECT_EQ(year, c.year);
            EXPECT_EQ(month, c.month);
            EXPECT_EQ(day, c.day);
            EXPECT_EQ(DateOf(c.count + time), c.count);
            EXPECT_EQ(DayOfWeek(c.count + time), c.weekday);
            EXPECT_EQ(FormatIsoDate(c.count + time), c.iso);
        }
    }
    EXPECT_EQ(Saturday, 7);
    EXPECT_EQ(Sunday, 1);
    EXPECT_EQ(SecondsToDays(43200), 0.5);
}

TEST(DateTime, IsoDatesFromTheYear1900ThatExist) {
    for (const CalendarDay& c : kDays) {
        if (c.year < 1900)
            continue;
        double date = -1;
        ASSERT_TRUE(TryParseIsoDate(c.iso, date)) << c.iso;
        EXPECT_EQ(date, c.count) << c.iso;
    }
    for (const char* text : {"1899-12-31", "1900-02-29", "2021-02-29", "2100-02-29", "2021-04-31", "2021-13-01",
                             "2021-00-10", "2021-07-00", "2021-7-15", "2021-07-5", "15.07.2021", "2021/07/15",
                             "2021-07-15 ", " 2021-07-15", "+021-07-15", "2021-07-1x", "20210715", ""}) {
        double date = -1;
        EXPECT_FALSE(TryParseIsoDate(text, date)) << text;
        EXPECT_EQ(date, -1) << "a refused text leaves the date alone: " << text;
    }
}

} // namespace
} // namespace satrove
