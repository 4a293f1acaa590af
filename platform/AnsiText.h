#pragma once
// Conversion between the program's internal UTF-8 text and the 8-bit code
// page of the files it reads and writes (Windows-1250, as on a Polish
// Windows system). Every 8-bit file passes through these two functions.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace satrove {

// Windows-1250 bytes to UTF-8. Every byte has a meaning except the five the
// code page leaves unassigned (IsUnassignedCp1250Byte), which become "?".
std::string AnsiToUtf8(std::string_view ansi);

// True for the five bytes Windows-1250 leaves without a character: 0x81,
// 0x83, 0x88, 0x90 and 0x98. The code page's table is the only list of them.
bool IsUnassignedCp1250Byte(unsigned char byte);

// True when the Windows-1250 text holds one of those bytes, so that reading
// it as text puts "?" in its place.
bool HoldsUnassignedCp1250Byte(std::string_view ansi);

// UTF-8 to Windows-1250. Characters outside the code page, and malformed
// UTF-8 sequences, become "?".
std::string Utf8ToAnsi(std::string_view utf8);

// As above; `lossless` is set to false when anything had to become "?" (it
// is left as it was otherwise), so a caller can say so.
std::string Utf8ToAnsi(std::string_view utf8, bool& lossless);

// The characters of a UTF-8 text that Windows-1250 lacks (and would be
// written as "?"), each once, in the order they first appear; a malformed
// sequence is given as "?".
std::vector<std::string> CharactersAnsiLacks(std::string_view utf8);

// The number of bytes at the start of `bytes` that are ASCII (below 0x80).
std::size_t AsciiPrefix(std::string_view bytes);

// True when every byte is ASCII.
inline bool IsAscii(std::string_view bytes) { return AsciiPrefix(bytes) == bytes.size(); }

// True when the bytes are well-formed UTF-8 (ASCII included).
bool IsValidUtf8(std::string_view bytes);

// How the bytes of a text file are read.
enum class TextEncoding { Windows1250, Utf8, Utf16LE, Utf16BE };

// What a file's bytes are, and how many bytes of a byte-order mark to skip.
struct DetectedEncoding {
    TextEncoding encoding = TextEncoding::Windows1250;
    std::size_t markLength = 0;
};

// The one rule by which every reader of text files tells the encoding of a
// file, fed with the file's bytes from its start, block by block (a block
// may end anywhere):
//
// 1. A byte-order mark names the encoding: EF BB BF UTF-8, FF FE UTF-16
//    little-endian, FE FF UTF-16 big-endian.
// 2. Without a mark, UTF-16 is told by its zero bytes among the first
//    Utf16SampleBytes bytes: the high bytes of ASCII characters. Zeros in at
//    least a quarter of the byte pairs, at odd offsets more than four times
//    as often as at even ones, make it little-endian; the mirror image
//    big-endian.
// 3. Otherwise the bytes are UTF-8 when they are well-formed UTF-8, hold a
//    character beyond ASCII, and every such character is plausible in a
//    Polish text (IsPlausibleCharacter): Latin letters, Polish letters and
//    common punctuation and symbols. Anything else is Windows-1250; so is
//    pure ASCII, which reads the same either way. Windows-1250 text such as
//    "PÓŁ" (D3 A3) is well-formed UTF-8 for a Cyrillic letter, which no text
//    written in that code page can mean: it stays Windows-1250.
//
// ASCII is skipped eight bytes at a time and nothing is converted, so a
// check of a large ASCII file costs little more than reading it.
class EncodingDetector {
public:
    static constexpr std::size_t Utf16SampleBytes = 4096;

    void Feed(std::string_view block);
    // True once further bytes cannot change the verdict.
    bool Decided() const { return FDecided; }
    DetectedEncoding Finish();

private:
    void DecideHead();
    void ScanUtf8(std::string_view bytes);

    std::string FHead; // the first bytes, until the mark and UTF-16 are decided
    bool FHeadDone = false;
    bool FDecided = false;
    DetectedEncoding FResult;
    std::string FCarry; // a UTF-8 sequence cut by a block's end
    bool FNonAscii = false;
    bool FInvalid = false;
};

// The encoding of bytes held whole, by the rule of EncodingDetector.
DetectedEncoding DetectEncoding(std::string_view bytes);

// Whether a character beyond ASCII is plausible in a Polish text read as
// UTF-8: Latin-1 letters and symbols (U+00A0..U+00FF), Latin Extended-A
// (U+0100..U+017F, all Polish letters among them), the few spacing accents
// Windows-1250 holds, general punctuation, super- and subscripts, currency
// and letter-like symbols, number forms, arrows and mathematical operators
// (U+2000..U+22FF) and technical symbols such as the diameter sign
// (U+2300..U+23FF). Not Latin Extended-B, IPA, Greek, Cyrillic and the
// rest: Windows-1250 letters pairs such as "ĆŚ", "ĘŁ", "ŃŻ", "ÓŁ" decode
// to those.
bool IsPlausibleCharacter(char32_t c);

// UTF-16 bytes, block by block, to UTF-8. A byte or a surrogate cut by a
// block's end waits for the next block; a surrogate without its partner,
// or an odd last byte, becomes U+FFFD.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : FBigEndian(bigEndian) {}
    std::string Feed(std::string_view bytes);
    std::string Finish();

private:
    void Unit(char16_t unit, std::string& out);

    bool FBigEndian;
    bool FHaveByte = false;
    unsigned char FByte = 0;
    char16_t FHigh = 0;
};

// Text of a known encoding (without its byte-order mark) as UTF-8.
// Windows-1250 as AnsiToUtf8; malformed UTF-8 sequences become "?".
std::string DecodeToUtf8(std::string_view bytes, TextEncoding encoding);

// A whole file's bytes as UTF-8 text, its encoding told by EncodingDetector.
std::string TextToUtf8(std::string_view bytes);

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view utf8);

// The first `count` characters of a UTF-8 text.
std::string Utf8Left(std::string_view utf8, std::size_t count);

} // namespace satrove
