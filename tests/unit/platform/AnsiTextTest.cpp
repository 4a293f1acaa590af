#include "platform/AnsiText.h"

#include <gtest/gtest.h>

using namespace satrove;

TEST(AnsiText, PolishLettersRoundTrip) {
    const std::string utf8 = "Zażółć gęślą jaźń ŁÓDŹ Świętokrzyskie";
    const std::string ansi = Utf8ToAnsi(utf8);
    EXPECT_EQ(ansi.size(), Utf8Length(utf8));
    EXPECT_EQ(static_cast<unsigned char>(Utf8ToAnsi("ą")[0]), 0xB9);
    EXPECT_EQ(static_cast<unsigned char>(Utf8ToAnsi("Ł")[0]), 0xA3);
    EXPECT_EQ(static_cast<unsigned char>(Utf8ToAnsi("€")[0]), 0x80);
    EXPECT_EQ(AnsiToUtf8(ansi), utf8);
}

TEST(AnsiText, OutsideTheCodePageBecomesQuestionMark) {
    EXPECT_EQ(Utf8ToAnsi("日本 ñ"), "?? ?");
    EXPECT_EQ(Utf8ToAnsi("a\xC3"), "a?");                    // cut sequence
    EXPECT_EQ(AnsiToUtf8(std::string("\x81\x98", 2)), "??"); // unassigned bytes
}

TEST(AnsiText, Utf8Helpers) {
    EXPECT_TRUE(IsValidUtf8("zażółć"));
    EXPECT_FALSE(IsValidUtf8("za\xBF\xF3"));
    EXPECT_EQ(Utf8Left("ąęółż", 3), "ąęó");
    EXPECT_EQ(Utf8Left("ab", 5), "ab");
}
