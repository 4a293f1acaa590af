/*
 * Compares the extended-precision kernels bit for bit with a reference table and tries them at
 * zeros, infinities, NaN and arguments outside their domains. Both of these tests call the kernels
 * through one map from name to function, in which each half of a pair is an entry of its own, so
 * singles and pairs meet the same expectations. A further test changes the precision or rounding
 * of the processor and expects the kernels to notice. Those settings belong to the thread and
 * would disturb later tests, so a scope object puts them back after each case.
 */
#include "points/ExtendedKernels.h"

#include "TestSupport.h"

#include <fpu_control.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>

using namespace satrove;

namespace {

// Hexadecimal notation shows the value exactly, so two results that differ in the last bit also
// print differently.
std::string Hex(Extended v) {
    char text[64];
    std::snprintf(text, sizeof text, "%La", v);
    return text;
}

struct KernelCase {
    std::string Kernel;
    Extended Input;
    Extended Expected;
};

// Each line holds a kernel name, an input and the expected result, separated by blanks; empty
// lines and those starting with # are skipped. A file that cannot be opened gives an empty list,
// so the caller has to check the size.
std::vector<KernelCase> ReferenceCases() {
    std::ifstream in(std::string(SATROVE_TEST_DATA_DIR) + "/points/kernel-reference.txt");
    std::vector<KernelCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, input, expected;
        fields >> name >> input >> expected;
        // The numbers are read as words and converted by strtold, which accepts hexadecimal as
        // well as decimal notation.
        cases.push_back({name, std::strtold(input.c_str(), nullptr), std::strtold(expected.c_str(), nullptr)});
    }
    return cases;
}

// The part after the dot in a pair's name is the name of the single function whose expectations
// apply to that half. The map is built on the first call and shared from then on.
const std::map<std::string, std::function<Extended(Extended)>>& Kernels() {
    static const std::map<std::string, std::function<Extended(Extended)>> kernels = {
        {"Sin", [](Extended x) { return kernels::Sin(x); }},
        {"Cos", [](Extended x) { return kernels::Cos(x); }},
        {"Tan", kernels::Tan},
        {"Exp", kernels::Exp},
        {"Sinh", kernels::Sinh},
        {"Cosh", kernels::Cosh},
        {"Atan", kernels::Atan},
        {"Asin", kernels::Asin},
        // The pairs, each half against the single function's reference.
        {"SinCos.Sin",
         [](Extended x) {
             Extended s = 0, c = 0;
             kernels::SinCos(x, s, c);
             return s;
         }},
        {"SinCos.Cos",
         [](Extended x) {
             Extended s = 0, c = 0;
             kernels::SinCos(x, s, c);
             return c;
         }},
        {"SinhCosh.Sinh",
         [](Extended x) {
             Extended s = 0, c = 0;
             kernels::SinhCosh(x, s, c);
             return s;
         }},
        {"SinhCosh.Cosh",
         [](Extended x) {
             Extended s = 0, c = 0;
             kernels::SinhCosh(x, s, c);
             return c;
         }},
    };
    return kernels;
}

} // namespace

// Every entry of the reference table (random inputs across each kernel's
// domain, the hardest of a larger pool, the quadrant and threshold cases and
// a few arguments beyond the domain) bit for bit, for the single kernels and
// for both halves of the pairs.
TEST(ExtendedKernels, GiveTheCorrectlyRoundedResultOfEveryReferenceEntry) {
    const std::vector<KernelCase> cases = ReferenceCases();
    // Guards against a missing or shortened table, with which the loops below would pass without
    // comparing anything.
    ASSERT_GT(cases.size(), 1000u);
    std::map<std::string, int> checked;
    for (const auto& [name, kernel] : Kernels()) {
        // SinCos.Sin gives Sin. For a name without a dot find returns npos, and npos + 1 wraps
        // round to 0, so the whole name is kept.
        const std::string base = name.substr(name.find('.') + 1);
        int wrong = 0;
        for (const KernelCase& c : cases) {
            if (c.Kernel != base)
                continue;
            ++checked[name];
            const Extended got = kernel(c.Input);
            // The x87 value takes 10 bytes and the rest of the object is padding with arbitrary
            // content. Comparing bytes also tells -0 from +0 and lets equal NaNs match, which ==
            // would not. The counter rises on a mismatch only, so all are counted and the first
            // ten reported.
            if (std::memcmp(&got, &c.Expected, 10) != 0 && ++wrong <= 10)
                ADD_FAILURE() << name << "(" << Hex(c.Input) << ") = " << Hex(got) << ", expected " << Hex(c.Expected);
        }
        EXPECT_EQ(wrong, 0) << name;
    }
    // A kernel whose name matched no line gets the count 0 here and fails, instead of passing with
    // nothing checked.
    for (const auto& [name, kernel] : Kernels())
        EXPECT_GT(checked[name], 1000) << name;
}

namespace {

// Sets this thread's x87 precision and rounding for the life of the object.
class ControlWord {
public:
    explicit ControlWord(fpu_control_t precision, int rounding) {
        _FPU_GETCW(FSaved);
        FSavedRounding = std::fegetround();
        // The precision field is cleared before the new value goes in. Merely adding _FPU_DOUBLE
        // to a word set to _FPU_EXTENDED would change nothing, since its bit is already set.
        fpu_control_t word =
            (FSaved & ~static_cast<fpu_control_t>(_FPU_EXTENDED | _FPU_DOUBLE | _FPU_SINGLE)) | precision;
        _FPU_SETCW(word);
        // Must follow the control word, which still carries the old rounding bits and would undo
        // the new rounding if written later.
        std::fesetround(rounding);
    }
    ~ControlWord() {
        _FPU_SETCW(FSaved);
        // The saved word restores the x87 rounding, and fesetround also puts back the separate
        // rounding mode of the SSE unit.
        std::fesetround(FSavedRounding);
    }
    // A copy would restore the settings a second time, possibly over those of another object.
    ControlWord(const ControlWord&) = delete;
    ControlWord& operator=(const ControlWord&) = delete;

private:
    fpu_control_t FSaved = 0;
    int FSavedRounding = FE_TONEAREST;
};

} // namespace

// The kernels' results hold only with 64-bit significands rounded to
// nearest: every other precision and every other rounding is seen.
TEST(ExtendedKernels, SeeWhetherTheProcessorComputesAsAssumed) {
    EXPECT_TRUE(kernels::ArithmeticAsAssumed());
    EXPECT_NO_THROW(kernels::RequireArithmeticAsAssumed());
    // Each row departs from the assumed state in a single setting, precision or rounding, so a
    // check that looked at one of them only would fail on the other rows.
    const struct {
        const char* name;
        fpu_control_t precision;
        int rounding;
    } wrong[] = {
        {"53-bit significands", _FPU_DOUBLE, FE_TONEAREST},     {"24-bit significands", _FPU_SINGLE, FE_TONEAREST},
        {"rounding down", _FPU_EXTENDED, FE_DOWNWARD},          {"rounding up", _FPU_EXTENDED, FE_UPWARD},
        {"rounding toward zero", _FPU_EXTENDED, FE_TOWARDZERO},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.name);
        const ControlWord setting(w.precision, w.rounding);
        EXPECT_FALSE(kernels::ArithmeticAsAssumed());
        EXPECT_THROW(kernels::RequireArithmeticAsAssumed(), kernels::ArithmeticError);
    }
    // Confirms that the last scope object restored the settings and that the answer follows the
    // current state instead of being remembered.
    EXPECT_TRUE(kernels::ArithmeticAsAssumed());
}

// Zeros keep their sign, infinities and NaN give what the functions give
// at them, and arguments outside a function's domain give NaN, for the
// single functions and the pairs alike.
TEST(ExtendedKernels, SpecialArguments) {
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended halfPi = 0xC90FDAA22168C235p-63L; // pi/2 rounded
    // Some rows are finite but out of range: Asin just above 1 must give NaN, while Exp of 20000,
    // about 10 to the power 8686, exceeds the largest extended value of about 10 to the power 4932
    // and must give infinity.
    const struct {
        const char* name;
        Extended x;
        Extended expected; // NaN: a NaN is expected
    } cases[] = {
        {"Sin", 0.0L, 0.0L},       {"Sin", -0.0L, -0.0L}, {"Sin", inf, nan},      {"Sin", nan, nan},
        {"Sin", 0x1p62L, nan},     {"Cos", 0.0L, 1.0L},   {"Cos", -inf, nan},     {"Cos", nan, nan},
        {"Tan", -0.0L, -0.0L},     {"Tan", inf, nan},     {"Exp", 0.0L, 1.0L},    {"Exp", -0.0L, 1.0L},
        {"Exp", inf, inf},         {"Exp", -inf, 0.0L},   {"Exp", 20000.0L, inf}, {"Exp", nan, nan},
        {"Sinh", -0.0L, -0.0L},    {"Sinh", -inf, -inf},  {"Sinh", nan, nan},     {"Cosh", 0.0L, 1.0L},
        {"Cosh", -inf, inf},       {"Cosh", nan, nan},    {"Atan", -0.0L, -0.0L}, {"Atan", inf, halfPi},
        {"Atan", -inf, -halfPi},   {"Atan", nan, nan},    {"Asin", 1.0L, halfPi}, {"Asin", -1.0L, -halfPi},
        {"Asin", 1.0000001L, nan}, {"Asin", -inf, nan},   {"Asin", -0.0L, -0.0L},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names = {c.name};
        // Adds the matching half of the pair, so that Sin at -0 is also tried as SinCos.Sin at -0.
        if (std::string(c.name) == "Sin" || std::string(c.name) == "Cos")
            names.push_back(std::string("SinCos.") + c.name);
        if (std::string(c.name) == "Sinh" || std::string(c.name) == "Cosh")
            names.push_back(std::string("SinhCosh.") + c.name);
        for (const std::string& name : names) {
            SCOPED_TRACE(name + "(" + Hex(c.x) + ")");
            const Extended got = Kernels().at(name)(c.x);
            // A NaN is unequal even to itself, so it needs its own branch.
            if (std::isnan(c.expected)) {
                EXPECT_TRUE(std::isnan(got)) << Hex(got);
            } else {
                EXPECT_EQ(got, c.expected) << Hex(got);
                // -0 and +0 compare equal, so a lost sign of zero shows up here only.
                EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << Hex(got);
            }
        }
    }
}
