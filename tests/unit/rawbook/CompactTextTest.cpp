// The compact text of point numbers and codes: texts kept in place and on
// the heap (either side of 15 bytes) keep their bytes through copies, moves
// and assignments between the two kinds, and compare as strings do.

#include "rawbook/CompactText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace satrove {
namespace {

const std::vector<std::string> kTexts = {"",
                                         "1",
                                         "K1kp2",
                                         std::string("a\0b", 3),
                                         "żółw ąę",
                                         std::string(15, 'x'),
                                         std::string(16, 'y'),
                                         std::string(300, 'z')};

TEST(CompactText, KeepsTheBytesThroughCopiesMovesAndAssignments) {
    for (const std::string& text : kTexts) {
        for (const std::string& other : kTexts) {
            SCOPED_TRACE(text + " / " + other);
            const TCompactText original(text);
            EXPECT_EQ(original.View(), text);
            EXPECT_EQ(original.size(), text.size());
            EXPECT_EQ(original.empty(), text.empty());
            EXPECT_EQ(std::string(original), text);

            TCompactText copy(original);
            TCompactText moved(std::move(copy));
            EXPECT_EQ(moved.View(), text);
            EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved-from text is empty

            TCompactText assigned(other);
            assigned = original;
            EXPECT_EQ(assigned.View(), text);
            TCompactText moveAssigned(other);
            moveAssigned = std::move(assigned);
            EXPECT_EQ(moveAssigned.View(), text);
            moveAssigned = moveAssigned;
            EXPECT_EQ(moveAssigned.View(), text);
            EXPECT_EQ(original.View(), text);
        }
    }
}

TEST(CompactText, ComparesAndJoinsAsStrings) {
    for (const std::string& a : kTexts)
        for (const std::string& b : kTexts) {
            const TCompactText x(a), y(b);
            EXPECT_EQ(x == y, a == b);
            EXPECT_EQ(x == b, a == b);
            EXPECT_EQ(x < y, a < b);
            EXPECT_EQ(x + b, a + b);
            EXPECT_EQ(a + y, a + b);
        }
    std::vector<TCompactText> grown;
    for (int i = 0; i < 1000; ++i) // moved as the list grows
        grown.emplace_back(std::to_string(i) + (i % 2 ? std::string(20, 'n') : ""));
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(grown[static_cast<std::size_t>(i)].View(), std::to_string(i) + (i % 2 ? std::string(20, 'n') : ""));
}

} // namespace
} // namespace satrove
