// The output name the window and the command line propose for a detail list.

#include "generator/GenerationOptions.h"

#include <gtest/gtest.h>

namespace satrove {
namespace {

TEST(ProposedRawFile, PomiarAndTheListsNameInTheListsFolder) {
    const struct {
        const char* detail;
        const char* proposed;
    } cases[] = {
        {"/dane/pikiety.txt", "/dane/pomiar_pikiety.raw"},
        {"pikiety.txt", "pomiar_pikiety.raw"},
        {"examples/detail", "examples/pomiar_detail.raw"},
        {"dane.2021/punkty.v2.txt", "dane.2021/pomiar_punkty.v2.raw"},
        {"/pomiary/Łódź/działka 12.csv", "/pomiary/Łódź/pomiar_działka 12.raw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposedRawFile(c.detail), c.proposed) << c.detail;
}

} // namespace
} // namespace satrove
