// Replacement texts that would make a search-again-from-the-start
// replacement run without end or grow the text without bound.

#include "points/TextFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace satrove {
namespace {

struct Case {
    const char* name;
    std::string text, oldText, newText, expected;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class ReplaceAllTextBounds : public ::testing::TestWithParam<Case> {};

TEST_P(ReplaceAllTextBounds, EndsWithEveryOccurrenceReplacedOnce) {
    const Case& c = GetParam();
    std::string s = c.text;
    ReplaceAllText(s, c.oldText, c.newText);
    EXPECT_EQ(s, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ReplaceAllTextBounds,
                         ::testing::Values(
                             // The old text is part of the marker used when the new text holds the old one.
                             Case{"OldTextInsideTheMarker", "a#b#", "#", "##", "a##b##"},
                             Case{"MarkerItself", "x!@##$#@#$#$#@y", "@", "@@", "x!@@##$#@@#$#$#@@y"},
                             // Each replacement forms a new occurrence in front of it: 2^40 letters if searched again.
                             Case{"GrowingAcrossTheBoundary", std::string(40, 'a') + "b", "ab", "bbaa",
                                  std::string(39, 'a') + "bbaa"},
                             Case{"SameLengthAcrossTheBoundary", "aab", "ab", "ba", "aba"},
                             // Shortening replacements still collapse runs.
                             Case{"ShorteningStillCollapses", "a\\\\\\\\\\b", "\\\\", "\\", "a\\b"}));

} // namespace
} // namespace satrove
