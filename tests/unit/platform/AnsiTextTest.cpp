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

// The five bytes Windows-1250 leaves without a character are found in a
// text wherever they stand (the ASCII before them skipped eight bytes at a
// time) and read as "?"; their neighbours are characters that go back to
// the same byte.
TEST(AnsiText, UnassignedWindows1250Bytes) {
    const struct {
        unsigned char byte;
        bool unassigned;
    } cases[] = {{0x81, true},  {0x83, true},  {0x88, true},  {0x90, true},  {0x98, true},
                 {0x80, false}, {0x82, false}, {0x89, false}, {0x99, false}, {'?', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(IsUnassignedCp1250Byte(c.byte), c.unassigned);
        const std::string alone(1, static_cast<char>(c.byte));
        for (const std::string& text : {alone, "KOD" + alone, std::string(13, 'a') + alone + "b\xB3"}) {
            SCOPED_TRACE(text.size());
            EXPECT_EQ(HoldsUnassignedCp1250Byte(text), c.unassigned);
        }
        const std::string utf8 = AnsiToUtf8(alone);
        EXPECT_EQ(Utf8ToAnsi(utf8), c.unassigned ? "?" : alone);
        EXPECT_EQ(utf8 == "?", c.unassigned || c.byte == '?');
    }
    EXPECT_FALSE(HoldsUnassignedCp1250Byte("Za\xBF\xF3\xB3\xE6 \xB3\xF3"
                                           "d\x9F \x80 \x89 \x82"));
    // No other byte lacks a character.
    for (int b = 0; b < 256; ++b) {
        bool listed = false;
        for (const auto& c : cases)
            listed = listed || (c.byte == b && c.unassigned);
        EXPECT_EQ(IsUnassignedCp1250Byte(static_cast<unsigned char>(b)), listed) << b;
    }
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
