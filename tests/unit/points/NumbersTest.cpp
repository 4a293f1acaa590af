#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>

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
                         testing::Values(FixedCase{3, -0.0004, "0.000"}, FixedCase{0, 2.5, "2"}, FixedCase{0, 3.5, "4"},
                                         FixedCase{3, 2.5, "2.500"}, FixedCase{2, 1.005, "1.00"},
                                         FixedCase{4, 1.8, "1.8000"}, FixedCase{6, 0.01414213562, "0.014142"},
                                         FixedCase{3, -12.3456, "-12.346"}, FixedCase{3, 5790715.062, "5790715.062"},
                                         FixedCase{0, -0.4, "0"}, FixedCase{20, 0.5, "0.50000000000000000000"}));

TEST(FormatFixed, DecimalsAboveTwentyAreInvalid) {
    try {
        FormatFixed(21, 1.0);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid argument");
    }
}

TEST(Geometry, DistanceOffsetAndSeconds) {
    EXPECT_DOUBLE_EQ(Distance2D(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(Distance2D(5790715.062, 7500000.004, 5790715.062, 7500000.004), 0.0);
    const auto [dx, dy] = PolarOffset(2.0, M_PI / 2);
    EXPECT_NEAR(dx, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(dy, 2.0);
    EXPECT_DOUBLE_EQ(DaysToSeconds(0.5), 43200.0);
}

// The direct path through the scaled integer must give exactly the text of
// the general rule: scale, round half to even, scale back, write fixed.
TEST(FormatFixed, AgreesWithTheGeneralRuleOnRandomValues) {
    auto reference = [](int decimals, double value) {
        static const double up[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
        static const double down[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9, 1e-10,
                                      1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20};
        double s = value * up[decimals];
        if (std::fabs(s) < 18446744073709551616.0)
            s = std::nearbyint(s);
        char buffer[400];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, s * down[decimals], std::chars_format::fixed, decimals).ptr;
        std::string text(buffer, end);
        if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
            text.erase(0, 1);
        return text;
    };
    std::mt19937_64 generator(20210715);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 17);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(generator() % 21);
        double value = mantissa(generator) * std::pow(10.0, exponent(generator));
        if (i % 4 == 0) // exact halves and short decimals, where rounding ties live
            value = std::round(value * 1000.0) / 1000.0 + 0.0005;
        ASSERT_EQ(FormatFixed(decimals, value), reference(decimals, value)) << decimals << " " << value;
    }
}
