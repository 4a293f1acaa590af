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

// The encoding told wherever in a run of ASCII the first other byte falls,
// whether the text is held whole or fed in pieces of every size (a UTF-8
// sequence cut between them), and whether Windows-1250 holds the characters.
TEST(AnsiText, EncodingAnywhereInTheTextAndAcrossPieces) {
    struct Case {
        const char* inner;
        TextEncoding encoding;
        bool held; // every character has a Windows-1250 form
    };
    for (const Case& c :
         {Case{"ł", TextEncoding::Utf8, true}, Case{"€", TextEncoding::Utf8, true},
          Case{"ñ²", TextEncoding::Utf8, false}, Case{"Ø→", TextEncoding::Utf8, false},
          Case{"日", TextEncoding::Windows1250, false}, Case{"\xD3\xA3", TextEncoding::Windows1250, false},
          Case{"\xC6\x9C", TextEncoding::Windows1250, false}, // "Ćś", Latin Extended-B in UTF-8
          Case{"\xC5", TextEncoding::Windows1250, false}, Case{"\xB3", TextEncoding::Windows1250, false},
          Case{"\xC0\x80", TextEncoding::Windows1250, false}, Case{"", TextEncoding::Windows1250, true}}) {
        for (std::size_t at = 0; at <= 17; ++at) {
            SCOPED_TRACE(std::string(c.inner) + " at " + std::to_string(at));
            const std::string text = std::string(at, 'a') + c.inner + std::string(at % 9, 'b');
            EXPECT_EQ(DetectEncoding(text).encoding, c.encoding);
            EXPECT_EQ(DetectEncoding(text).markLength, 0u);
            // Past the first bytes, which are looked at whole for UTF-16.
            const std::string longer = std::string(EncodingDetector::Utf16SampleBytes, 'c') + text;
            for (std::size_t piece = 1; piece <= 4; ++piece) {
                EncodingDetector detector;
                for (std::size_t k = 0; k < longer.size(); k += piece)
                    detector.Feed(std::string_view(longer).substr(k, piece));
                EXPECT_EQ(detector.Finish().encoding, c.encoding) << "pieces of " << piece;
            }
            EXPECT_EQ(IsAscii(text), *c.inner == '\0');
            bool lossless = true;
            Utf8ToAnsi(text, lossless);
            EXPECT_EQ(lossless, c.held);
        }
    }
}

// Past the sample in which UTF-16 is looked for, a text still turns out
// Windows-1250 by its last byte.
TEST(AnsiText, EncodingOfALongText) {
    std::string text(3 * EncodingDetector::Utf16SampleBytes, 'a');
    text += "ł";
    EXPECT_EQ(DetectEncoding(text).encoding, TextEncoding::Utf8);
    text += "\xB3";
    EXPECT_EQ(DetectEncoding(text).encoding, TextEncoding::Windows1250);
}

// Byte-order marks, and UTF-16 without one told by its zero bytes.
TEST(AnsiText, MarksAndUtf16ByZeros) {
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        std::size_t mark;
        const char* text; // as UTF-8
    };
    const std::string le("1\0 \0A\0\x42\x01\r\0\n\0", 12);
    const std::string be("\0"
                         "1\0 \0A\x01\x42\0\r\0\n",
                         12);
    for (const Case& c :
         {Case{"\xEF\xBB\xBF"
               "a\xC5",
               TextEncoding::Utf8, 3, "a?"},
          Case{"\xFF\xFE" + le, TextEncoding::Utf16LE, 2, "1 Ał\r\n"},
          Case{"\xFE\xFF" + be, TextEncoding::Utf16BE, 2, "1 Ał\r\n"}, Case{le, TextEncoding::Utf16LE, 0, "1 Ał\r\n"},
          Case{be, TextEncoding::Utf16BE, 0, "1 Ał\r\n"},
          // One zero among many bytes is no UTF-16.
          Case{std::string("12345678\0"
                           "9",
                           10),
               TextEncoding::Windows1250, 0, nullptr}}) {
        const DetectedEncoding found = DetectEncoding(c.bytes);
        EXPECT_EQ(found.encoding, c.encoding);
        EXPECT_EQ(found.markLength, c.mark);
        if (c.text) {
            EXPECT_EQ(TextToUtf8(c.bytes), c.text);
        }
    }
}

// Characters of the text Windows-1250 lacks, each named once.
TEST(AnsiText, CharactersTheCodePageLacks) {
    EXPECT_EQ(CharactersAnsiLacks("żółw"), std::vector<std::string>{});
    EXPECT_EQ(CharactersAnsiLacks("жółw → ж"), (std::vector<std::string>{"ж", "→"}));
}
