// Point files that once made the point-exchange library misbehave, read as
// the import bridge reads them: every point it hands over must be whole.

#include "TestSupport.h"
#include "platform/SharedLibrary.h"
#include "platform/ShellFolders.h"
#include "zbiorio/zbiorio.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace satrove {
namespace {

std::vector<std::string> gNumbers;

extern "C" void CollectNumber(const char* nr, const char*, double, double, double) { gNumbers.emplace_back(nr); }

struct Case {
    const char* file; // in tests/data/fuzz
    std::vector<std::string> numbers;
    std::vector<int32_t> rejected;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.file; }
};

class PointFileRegression : public ::testing::TestWithParam<Case> {};

TEST_P(PointFileRegression, DeliversWholePointsAndReportsTheRest) {
    const Case& c = GetParam();
    SharedLibrary library;
    ASSERT_TRUE(library.Open(ExecutableFolder() + "/libzbiorio.so")) << library.Error();
    const auto setup = library.Function<ZbiorioImportTxtSetup>("ImportTxtSetup");
    const auto load = library.Function<ZbiorioLoadGeoPntBase>("LoadGeoPntBase");
    const auto rejected = library.Function<ZbiorioGetRejectedLines>("GetRejectedLines");
    ASSERT_TRUE(setup && load && rejected) << library.Error();

    gNumbers.clear();
    setup(1, 1, " ", "NXYHK");
    load(CollectNumber, test::TestData(std::string("fuzz/") + c.file).c_str());
    EXPECT_EQ(gNumbers, c.numbers);
    std::vector<int32_t> lines(static_cast<std::size_t>(rejected(nullptr, 0)));
    rejected(lines.data(), static_cast<int32_t>(lines.size()));
    EXPECT_EQ(lines, c.rejected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PointFileRegression,
                         ::testing::Values(
                             // Zero bytes before the number "11": handed over as a zero-terminated
                             // text it read as an empty number and the point was silently lost.
                             Case{"point-file-nul-before-number.txt", {"10"}, {3}}));

} // namespace
} // namespace satrove
