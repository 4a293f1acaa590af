#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <stdexcept>

using namespace satrove;

struct ParseCase {
    const char* text;
    double value;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class StrToFloatAnyTest : public testing::TestWithParam<ParseCase> {};

TEST_P(StrToFloatAnyTest, Parses) { EXPECT_DOUBLE_EQ(StrToFloatAny(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Table, StrToFloatAnyTest,
                         testing::Values(ParseCase{"1,5", 1.5}, ParseCase{"1.5", 1.5}, ParseCase{"1.234,5", 1.2345},
                                         ParseCase{"12 345.6", 12345.6}, ParseCase{"", 0}, ParseCase{"N", 0},
                                         ParseCase{"e5", 5}, ParseCase{"-3.5e2", -350},
                                         // malformed after cleaning: the well-formed leading part
                                         ParseCase{"12-3", 12}, ParseCase{"7e", 7}, ParseCase{"-", 0},
                                         ParseCase{"1e999", 0}));

struct FixedCase {
    int decimals;
    double value;
    const char* text;
    friend void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.decimals << " " << c.text; }
};

class FormatFixedTest : public testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTest, Formats) { EXPECT_EQ(FormatFixed(GetParam().decimals, GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Table, FormatFixedTest,
                         testing::Values(FixedCase{3, -0.0004, "0.000"}, FixedCase{0, 2.5, "2"},
                                         FixedCase{0, 3.5, "4"}, FixedCase{3, 2.5, "2.500"},
                                         FixedCase{2, 1.005, "1.00"}, FixedCase{4, 1.8, "1.8000"},
                                         FixedCase{6, 0.01414213562, "0.014142"}, FixedCase{3, -12.3456, "-12.346"},
                                         FixedCase{3, 5790715.062, "5790715.062"}, FixedCase{0, -0.4, "0"},
                                         FixedCase{20, 0.5, "0.50000000000000000000"}));

TEST(FormatFixed, DecimalsAboveTwentyAreInvalid) {
    try {
        FormatFixed(21, 1.0);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid argument");
    }
}

struct DmsCase {
    double degrees;
    const char* text;
    friend void PrintTo(const DmsCase& c, std::ostream* os) { *os << c.text; }
};

class FormatDMSTest : public testing::TestWithParam<DmsCase> {};

TEST_P(FormatDMSTest, Formats) { EXPECT_EQ(FormatDMS(GetParam().degrees), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Table, FormatDMSTest,
    testing::Values(DmsCase{52.5, "52.3000000000000"}, DmsCase{0.5, "0.3000000000000"},
                    DmsCase{-0.5, "-0.3000000000000"}, DmsCase{-18.25, "-18.1500000000000"},
                    DmsCase{52.25, "52.1500000000000"},
                    // a fraction of a second rounding up to a whole second carries
                    DmsCase{52.0 + 14.0 / 60 + 59.9999999997 / 3600, "52.1500000000000"},
                    DmsCase{10.0 + 59.9999999999 / 3600, "10.0100000000000"},
                    DmsCase{10.0 + 59.0 / 60 + 59.9999999999 / 3600, "11.0000000000000"},
                    DmsCase{-(0.0 + 59.0 / 60 + 59.9999999999 / 3600), "-1.0000000000000"}));

TEST(Geometry, DistanceOffsetAndSeconds) {
    EXPECT_DOUBLE_EQ(Distance2D(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(Distance2D(5790715.062, 7500000.004, 5790715.062, 7500000.004), 0.0);
    const auto [dx, dy] = PolarOffset(2.0, M_PI / 2);
    EXPECT_NEAR(dx, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(dy, 2.0);
    EXPECT_DOUBLE_EQ(DaysToSeconds(0.5), 43200.0);
}
