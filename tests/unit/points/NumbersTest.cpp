/*
 * Checks text-to-number parsing, fixed-decimal formatting and a few geometry helpers. Parsing and
 * formatting first run through tables of written-out cases. Formatting is then compared with
 * GeneralRule, a second implementation kept here, on random values and on chosen edge values under
 * four rounding modes. Both texts must match character for character, so a deliberate change to
 * the rounding in FormatFixed has to be made in GeneralRule too. The rounding mode is state of the
 * running thread, so code that changes it puts it back before an assertion can leave the test.
 */
#include "points/Numbers.h"

#include <gtest/gtest.h>

#include <cfenv>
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
    // GoogleTest finds this friend by argument lookup and uses it to show the case in messages;
    // the quotes keep the empty text visible.
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class StrToFloatAnyTest : public testing::TestWithParam<ParseCase> {};

TEST_P(StrToFloatAnyTest, Parses) { EXPECT_DOUBLE_EQ(StrToFloatAny(GetParam().text), GetParam().value); }

// Point and comma both serve as the decimal separator. The first one counts and a later one
// vanishes, so "1.234,5" gives 1.2345 and not 1234.5. Blanks inside a number vanish too. Text
// without a usable number gives 0, and so does "1e999", which is too large for a double.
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

// Ties go to the even digit: 2.5 gives "2" and 3.5 gives "4". The value 1.005 is no tie, because
// its double lies just below; times 100 it is 100.49999999999999, hence "1.00". Twenty decimals is
// the largest count accepted.
INSTANTIATE_TEST_SUITE_P(Table, FormatFixedTest,
                         testing::Values(FixedCase{3, -0.0004, "0.000"}, FixedCase{0, 2.5, "2"}, FixedCase{0, 3.5, "4"},
                                         FixedCase{3, 2.5, "2.500"}, FixedCase{2, 1.005, "1.00"},
                                         FixedCase{4, 1.8, "1.8000"}, FixedCase{6, 0.01414213562, "0.014142"},
                                         FixedCase{3, -12.3456, "-12.346"}, FixedCase{3, 5790715.062, "5790715.062"},
                                         FixedCase{0, -0.4, "0"}, FixedCase{20, 0.5, "0.50000000000000000000"}));

// FAIL leaves the test when nothing is thrown, and an exception of another type fails it as well.
// The message is compared as text, so its wording is part of what is fixed here.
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
    // The double nearest to half of pi is not exactly half of pi, so its cosine is about 6e-17 and
    // not 0. EXPECT_DOUBLE_EQ allows only a few steps between doubles and would reject that next
    // to zero, hence the absolute tolerance.
    EXPECT_NEAR(dx, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(dy, 2.0);
    EXPECT_DOUBLE_EQ(DaysToSeconds(0.5), 43200.0);
}

namespace {

// The general rule the formatting follows: scale by the exact double
// 10^decimals in the current rounding mode, round that half to even, scale
// back, write the double in fixed notation, drop "-" before a zero.
std::string GeneralRule(int decimals, double value) {
    // Powers of ten up to 1e22 are exact doubles, so this factor adds no error of its own. Both
    // tables end at index 20, so decimals must stay within 0 to 20.
    static const double up[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    // Apart from the first, these are only the doubles nearest to the negative powers. Multiplying
    // by them can give a different last bit than dividing by the exact power.
    static const double down[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9, 1e-10,
                                  1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20};
    // The volatile store forces the product into a plain double, rounded in the caller's mode,
    // before the mode is changed below.
    volatile double scaled = value * up[decimals];
    double s = scaled;
    // The bound is 2^64. Doubles from 2^52 upwards have no fraction left, so skipping the rounding
    // for huge values loses nothing.
    if (std::fabs(s) < 18446744073709551616.0) {
        const int mode = std::fegetround();
        // nearbyint follows the current mode and settles ties to even only in this one. The
        // caller's mode returns right after it, before the product that scales back.
        std::fesetround(FE_TONEAREST);
        s = std::nearbyint(s);
        std::fesetround(mode);
    }
    // The largest double has 309 digits before the point; with a sign, the point and 20 decimals
    // that makes 331 characters, so the buffer suffices.
    char buffer[400];
    volatile double back = s * down[decimals];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, back, std::chars_format::fixed, decimals).ptr;
    // to_chars writes no terminating zero, so the returned end pointer sets the length.
    std::string text(buffer, end);
    // "-0.000" holds nothing but these characters and loses its sign; "-0.010" holds a 1 and keeps
    // it.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

} // namespace

// The direct path through the scaled integer must give exactly the text of
// the general rule: scale, round half to even, scale back, write fixed.
TEST(FormatFixed, AgreesWithTheGeneralRuleOnRandomValues) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 generator(20210715);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 17);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(generator() % 21);
        double value = mantissa(generator) * std::pow(10.0, exponent(generator));
        // For example 1.2344 becomes 1.234 and then 1.2345, which sits at a rounding edge for
        // three decimals.
        if (i % 4 == 0) // exact halves and short decimals, where rounding ties live
            value = std::round(value * 1000.0) / 1000.0 + 0.0005;
        ASSERT_EQ(FormatFixed(decimals, value), GeneralRule(decimals, value)) << decimals << " " << value;
    }
}

// Values where rounding is decided: exact halves of either sign (to even),
// the doubles next to them, negative zero and what rounds to it, the edges
// of the direct path at 2^50 and of the integers at 2^64, and huge values.
// Formatting never depends on the rounding mode the caller left behind
// beyond the one product that scales the value, in every mode.
TEST(FormatFixed, TrickyValuesFollowTheGeneralRuleInEveryRoundingMode) {
    const double twoPow50 = 1125899906842624.0;
    // Just below 2^50 doubles are 0.125 apart, so the halves there are exact. The literal
    // 9007199254740993 is 2^53 + 1, which no double holds, so it is stored as a neighbouring one.
    const double values[] = {0.5,
                             1.5,
                             2.5,
                             -0.5,
                             -1.5,
                             -2.5,
                             std::nextafter(0.5, 0.0),
                             std::nextafter(0.5, 1.0),
                             std::nextafter(-2.5, 0.0),
                             std::nextafter(-2.5, -3.0),
                             0.125,
                             0.375,
                             -0.125,
                             1.0005,
                             5790715.0625,
                             -0.0,
                             0.0,
                             -0.0004,
                             -1e-300,
                             4.9e-324,
                             twoPow50 - 0.5,
                             twoPow50 - 1.5,
                             -(twoPow50 - 0.5),
                             twoPow50,
                             twoPow50 + 1,
                             9007199254740993.0,
                             18446744073709551616.0,
                             -18446744073709551616.0,
                             1e20,
                             1.7976931348623157e308,
                             -1.7976931348623157e308};
    struct Mode {
        int Mode;
        const char* Name;
    };
    const Mode modes[] = {
        {FE_TONEAREST, "to nearest"}, {FE_UPWARD, "upward"}, {FE_DOWNWARD, "downward"}, {FE_TOWARDZERO, "toward zero"}};
    const int previous = std::fegetround();
    for (const Mode& mode : modes) {
        for (const double value : values) {
            for (int decimals = 0; decimals <= 20; ++decimals) {
                // Set anew for each case, because the mode is restored before the comparison. Both
                // texts must be made under the same mode, since the scaling product depends on it.
                std::fesetround(mode.Mode);
                const std::string text = FormatFixed(decimals, value);
                const std::string expected = GeneralRule(decimals, value);
                // Must come before the assertion: a failing ASSERT_EQ returns at once and would
                // leave the changed mode to the tests that follow.
                std::fesetround(previous);
                ASSERT_EQ(text, expected) << mode.Name << ", " << decimals << " decimals, " << value;
            }
        }
    }
}

// The expected texts are written out here, so an error shared by FormatFixed and GeneralRule would
// still show. The fractions are exact in binary, so the ties are real: -0.375 scales to -37.5 and
// goes to the even -38, while 0.125 scales to 12.5 and goes to 12.
TEST(FormatFixed, HalvesGoToEvenAndZeroHasNoSign) {
    EXPECT_EQ(FormatFixed(0, 0.5), "0");
    EXPECT_EQ(FormatFixed(0, -0.5), "0");
    EXPECT_EQ(FormatFixed(0, 1.5), "2");
    EXPECT_EQ(FormatFixed(0, -2.5), "-2");
    EXPECT_EQ(FormatFixed(2, 0.125), "0.12");
    EXPECT_EQ(FormatFixed(2, -0.375), "-0.38");
    EXPECT_EQ(FormatFixed(3, -0.0), "0.000");
    EXPECT_EQ(FormatFixed(0, 1125899906842623.5), "1125899906842624");
    EXPECT_EQ(FormatFixed(0, -1125899906842622.5), "-1125899906842622");
    EXPECT_EQ(FormatFixed(1, 1e20), "100000000000000000000.0");
}
