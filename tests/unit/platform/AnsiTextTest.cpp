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

// Whether UTF-8 text holds only characters Windows-1250 has, and whether it
// is all ASCII, wherever in a run of ASCII the first other byte falls.
TEST(AnsiText, Windows1250InUtf8AnywhereInTheText) {
    struct Case {
        const char* inner;
        bool held;
    };
    for (const Case& c : {Case{"ł", true}, Case{"€", true}, Case{"ñ", false}, Case{"日", false}, Case{"\xC5", false},
                          Case{"\xB3", false}, Case{"\xC0\x80", false}, Case{"", true}}) {
        for (std::size_t at = 0; at <= 17; ++at) {
            SCOPED_TRACE(std::string(c.inner) + " at " + std::to_string(at));
            const std::string text = std::string(at, 'a') + c.inner + std::string(at % 9, 'b');
            EXPECT_EQ(IsWindows1250InUtf8(text), c.held);
            EXPECT_EQ(IsAscii(text), *c.inner == '\0');
            bool lossless = true;
            Utf8ToAnsi(text, lossless);
            EXPECT_EQ(lossless, c.held);
        }
    }
}
