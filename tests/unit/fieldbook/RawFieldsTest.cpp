// The value formats of the field book: the sexagesimal text of any double,
// and the values read strictly: each row is a text and whether it reads,
// with the value it must give.

#include "fieldbook/RawFields.h"

#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"
#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace satrove {
namespace {

// One row pairs an angle in decimal degrees with the exact text it must be written as. The text
// also serves as the row's label in test output.
struct DmsCase {
    double degrees;
    const char* text;
    // googletest finds this friend through argument-dependent lookup and prints a failing row as
    // its expected text instead of dumping the bytes of the struct.
    friend void PrintTo(const DmsCase& c, std::ostream* os) { *os << c.text; }
};

class FormatDMSTest : public testing::TestWithParam<DmsCase> {};

TEST_P(FormatDMSTest, Formats) { EXPECT_EQ(FormatDMS(GetParam().degrees), GetParam().text); }

// The text holds degrees, a dot, two digits of minutes, two of seconds and nine of the fraction of
// a second, so 52.25 degrees, or 52° 15' 00", becomes 52.1500000000000. In the carry rows
// 59.9999999997 seconds rounds at nine decimals to 60, which must move into the minutes, and from
// 59 minutes on into the degrees. 4503599627370496 is 2^52, from where a double has no fraction
// left; the row just below it still carries a half, written as 30 minutes.
INSTANTIATE_TEST_SUITE_P(Table, FormatDMSTest,
                         testing::Values(DmsCase{52.5, "52.3000000000000"}, DmsCase{0.5, "0.3000000000000"},
                                         DmsCase{-0.5, "-0.3000000000000"}, DmsCase{-18.25, "-18.1500000000000"},
                                         DmsCase{52.25, "52.1500000000000"},
                                         // a fraction of a second rounding up to a whole second carries
                                         DmsCase{52.0 + 14.0 / 60 + 59.9999999997 / 3600, "52.1500000000000"},
                                         DmsCase{10.0 + 59.9999999999 / 3600, "10.0100000000000"},
                                         DmsCase{10.0 + 59.0 / 60 + 59.9999999999 / 3600, "11.0000000000000"},
                                         DmsCase{-(0.0 + 59.0 / 60 + 59.9999999999 / 3600), "-1.0000000000000"},
                                         // every double has a text: huge magnitudes with all their digits, no fraction
                                         DmsCase{1e20, "100000000000000000000.0000000000000"},
                                         DmsCase{-9223372036854775808.0 * 4, "-36893488147419103232.0000000000000"},
                                         DmsCase{4503599627370495.5, "4503599627370495.3000000000000"},
                                         DmsCase{4503599627370496.0, "4503599627370496.0000000000000"},
                                         DmsCase{std::numeric_limits<double>::quiet_NaN(), "NAN"},
                                         DmsCase{std::numeric_limits<double>::infinity(), "INF"},
                                         DmsCase{-std::numeric_limits<double>::infinity(), "-INF"}));

// The value counts only where ok is true; refused rows carry 0 as filler. Its unit depends on the
// table: a plain number, an integer held in a double, or decimal degrees.
struct NumberCase {
    const char* text;
    bool ok;
    double value;
};

// An optional minus and digits are accepted, and a dot needs digits on both sides of it. The last
// row is digits throughout and its size would fit a double, yet it is refused, so being numeric is
// not enough.
TEST(RawFields, Fixed) {
    const NumberCase cases[] = {
        {"147.565", true, 147.565},
        {"-0.004", true, -0.004},
        {"0", true, 0},
        {"5790715.062", true, 5790715.062},
        {"1.", false, 0},
        {".5", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1e3", false, 0},
        {"+1.0", false, 0},
        {"1,5", false, 0},
        {" 1.0", false, 0},
        {"1.0 ", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"0x10", false, 0},
        {"1.2.3", false, 0},
        {"12345678901234567890123456789012345678901", false, 0},
    };
    for (const NumberCase& c : cases) {
        // No accepted row holds -99, so finding it afterwards shows that the parser did not write
        // to the output.
        double value = -99;
        EXPECT_EQ(ParseRawFixed(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(value, -99) << c.text << ": a refused value leaves the output alone";
        }
    }
}

// Leading zeros do not switch to octal: 007 is 7. The largest 32-bit value, 2147483647, still
// reads, while 99999999999 must be refused rather than wrapped. Unlike the test of fixed numbers,
// this one does not check the output after a refusal.
TEST(RawFields, Integer) {
    const NumberCase cases[] = {{"12", true, 12}, {"-2", true, -2},          {"007", true, 7},
                                {"", false, 0},   {"1.0", false, 0},         {"12a", false, 0},
                                {"+3", false, 0}, {"99999999999", false, 0}, {"2147483647", true, 2147483647.0}};
    for (const NumberCase& c : cases) {
        int value = -99;
        EXPECT_EQ(ParseRawInteger(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, static_cast<int>(c.value)) << c.text;
        }
    }
}

TEST(RawFields, DegreesMinutesSeconds) {
    const NumberCase cases[] = {
        {"52.1500000000000", true, 52.25},
        {"52.1459999973370", true, 52 + 14 / 60.0 + 59.999973370 / 3600},
        {"21.0000000210867", true, 21 + 0.000210867 / 3600},
        {"-0.3000", true, -0.5},
        {"0.0030", true, 30 / 3600.0},
        {"52.6000000000000", false, 0}, // 60 minutes
        {"52.1460000000000", false, 0}, // 60 seconds
        {"52.15", false, 0},            // no seconds
        {"52", false, 0},
        {".1500", false, 0},
        {"1234.1500", false, 0},
        {"52.15a0", false, 0},
        {"", false, 0},
    };
    for (const NumberCase& c : cases) {
        double value = -99;
        EXPECT_EQ(ParseRawDms(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(value, c.value, 1e-12) << c.text;
        }
    }
    // What the writer spells reads back to the same angle.
    for (double degrees : {52.2499999999, 14.123456789, 23.9999999, 49.0000001}) {
        double back = 0;
        ASSERT_TRUE(ParseRawDms(FormatDMS(degrees), back)) << FormatDMS(degrees);
        // The last written digit is 1e-9 second, about 2.8e-13 degree, so rounding costs at most
        // half of that and stays well inside the tolerance.
        EXPECT_NEAR(back, degrees, 1e-12);
    }
}

// In both tables a negative expected value marks a text that must be refused. Zero cannot be that
// marker, because 00:00:00 is a valid time of 0 seconds.
TEST(RawFields, TimeAndDate) {
    const std::pair<const char*, int> times[] = {{"08:14:00", 8 * 3600 + 14 * 60},
                                                 {"00:00:00", 0},
                                                 {"23:59:59", 86399},
                                                 {"24:00:00", -1},
                                                 {"08:60:00", -1},
                                                 {"8:14:00", -1},
                                                 {"08.14.00", -1},
                                                 {"08:14:00 ", -1}};
    for (const auto& [text, seconds] : times) {
        int value = -5;
        EXPECT_EQ(ParseRawTime(text, value), seconds >= 0) << text;
        if (seconds >= 0) {
            EXPECT_EQ(value, seconds) << text;
        }
    }
    // The order is month, day, year, each with two digits. The year picks its century: 99 is 1999
    // and 24 is 2024. 29 February reads in 2024 but not in 2023.
    const std::pair<const char*, double> dates[] = {{"07-15-21", EncodeDate(2021, 7, 15)},
                                                    {"02-29-24", EncodeDate(2024, 2, 29)},
                                                    {"12-31-99", EncodeDate(1999, 12, 31)},
                                                    {"02-29-23", -1},
                                                    {"13-01-21", -1},
                                                    {"00-10-21", -1},
                                                    {"07-32-21", -1},
                                                    {"7-15-21", -1},
                                                    {"2021-07-15", -1}};
    for (const auto& [text, date] : dates) {
        double value = -5;
        EXPECT_EQ(ParseRawDate(text, value), date >= 0) << text;
        if (date >= 0) {
            EXPECT_EQ(value, date) << text;
        }
    }
}

// The reader takes back every date the writer can write, in the same
// hundred years: 1 January 1980 to 31 December 2079, day by day.
TEST(RawFields, DatesReadBackAsWrittenInTheWriterWindow) {
    // Whole day counts are exact in a double, so stepping by 1 reaches the last day and the dates
    // can be compared without a tolerance.
    for (double day = FirstRawDate(); day <= LastRawDate(); day += 1) {
        double read = -1;
        // ASSERT ends the test at the first bad day; a systematic error would otherwise report
        // thousands of failures.
        ASSERT_TRUE(ParseRawDate(RawDate(day), read)) << FormatIsoDate(day);
        ASSERT_EQ(read, day) << FormatIsoDate(day);
    }
    // One day outside either end the two-digit year becomes ambiguous: 31 December 1979 would be
    // spelled 12-31-79, the same as 31 December 2079, and read back a century off.
    EXPECT_THROW(RawDate(FirstRawDate() - 1), RecordValueError);
    EXPECT_THROW(RawDate(LastRawDate() + 1), RecordValueError);
}

} // namespace
} // namespace satrove
