/*
 * Converts text between UTF-8, Windows-1250 and UTF-16, and tells which of them a run of bytes
 * holds. One table, kHighHalf, serves both directions of the 8-bit code page: indexed by byte when
 * reading, searched by value when writing. AppendUtf8 and DecodeUtf8 handle single code points
 * beneath the conversions, and the detector scans with the same DecodeUtf8. TextToUtf8 chains the
 * steps: detect, drop the mark, decode. EncodingDetector and Utf16Decoder keep state between
 * blocks, so blocks must be fed in text order.
 */
#include "platform/AnsiText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace satrove {
namespace {

// Windows-1250, bytes 0x80..0xFF; 0 marks the five unassigned bytes.
constexpr std::array<std::uint16_t, 128> kHighHalf = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The lead byte's high bits give the sequence length and each following byte carries six bits.
// U+0141 gives 0xC0 | 5 and 0x80 | 1, that is C5 81. The value is not checked here, so callers
// must not pass a surrogate.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; answers the code point and advances
// i, or answers -1 (and advances one byte) for a malformed sequence.
long DecodeUtf8(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = 0;
    char32_t c = 0;
    // The smallest code point that needs this length; anything below it is an overlong form.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
        // A continuation byte without a lead (0x80..0xBF) or a byte from 0xF8 up.
        minimum = 0x10000;
    } else {
        ++i;
        return -1;
    }
    if (i + length > text.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 would give 0, below 0x80), values past the end of Unicode,
    // which leads F4 to F7 can spell, and surrogates, which belong to UTF-16 only.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += length;
    return static_cast<long>(c);
}

// The encoding a byte-order mark names, or UTF-16 told by the zero bytes
// among the first bytes of a text; nothing when neither.
std::optional<DetectedEncoding> MarkOrUtf16(std::string_view head) {
    // Marks are tested before zeros are counted, so a mark wins whatever the rest of the sample
    // looks like.
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        return DetectedEncoding{TextEncoding::Utf8, 3};
    if (head.substr(0, 2) == "\xFF\xFE")
        return DetectedEncoding{TextEncoding::Utf16LE, 2};
    if (head.substr(0, 2) == "\xFE\xFF")
        return DetectedEncoding{TextEncoding::Utf16BE, 2};
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    // An odd last byte belongs to no pair and is not counted.
    const std::size_t pairs = head.size() / 2;
    for (std::size_t k = 0; k < pairs; ++k) {
        evenZeros += head[2 * k] == '\0';
        oddZeros += head[2 * k + 1] == '\0';
    }
    // With 100 pairs, 30 zeros at odd offsets and 2 at even ones, 120 >= 100 passes here and 30 >
    // 8 then says little-endian. Zeros spread evenly over both positions pass this test but
    // neither of the next two, and the bytes are left to the UTF-8 scan.
    if (pairs == 0 || std::max(evenZeros, oddZeros) * 4 < pairs)
        return std::nullopt;
    if (oddZeros > 4 * evenZeros)
        return DetectedEncoding{TextEncoding::Utf16LE, 0};
    if (evenZeros > 4 * oddZeros)
        return DetectedEncoding{TextEncoding::Utf16BE, 0};
    return std::nullopt;
}

} // namespace

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    // A guess at the growth: a byte from 0x80 up becomes two or three bytes, and the string grows
    // by itself if a quarter more is too little.
    out.reserve(ansi.size() + ansi.size() / 4);
    for (char ch : ansi) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            const char32_t c = kHighHalf[b - 0x80];
            AppendUtf8(out, c == 0 ? U'?' : c);
        }
    }
    return out;
}

// The range test has to come first, since a byte below 0x80 would index before the table.
bool IsUnassignedCp1250Byte(unsigned char byte) { return byte >= 0x80 && kHighHalf[byte - 0x80] == 0; }

bool HoldsUnassignedCp1250Byte(std::string_view ansi) {
    // ASCII bytes are never unassigned, so the search can start behind them.
    for (std::size_t i = AsciiPrefix(ansi); i < ansi.size(); ++i) {
        if (IsUnassignedCp1250Byte(static_cast<unsigned char>(ansi[i])))
            return true;
    }
    return false;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    bool lossless = true;
    return Utf8ToAnsi(utf8, lossless);
}

// Answers the index of the first byte with its top bit set, or the full size when there is none.
std::size_t AsciiPrefix(std::string_view bytes) {
    // Eight bytes at a time: lists and files are mostly ASCII.
    std::size_t i = 0;
    for (std::uint64_t eight = 0; i + sizeof eight <= bytes.size(); i += sizeof eight) {
        // Copied with memcpy because the text may start at any address, where a direct 64-bit read
        // need not be aligned.
        std::memcpy(&eight, bytes.data() + i, sizeof eight);
        // The mask picks the top bit of each of the eight bytes, so byte order does not matter. i
        // stays at the start of this group, and the loop below finds the exact byte; it also
        // handles a tail shorter than eight.
        if (eight & 0x8080808080808080u)
            break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

std::string Utf8ToAnsi(std::string_view utf8, bool& lossless) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // A malformed sequence yields -1 and one step forward, so each bad byte ends up as its own
        // "?".
        const long c = DecodeUtf8(utf8, i);
        if (c >= 0 && c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        bool found = false;
        // ASCII is already dealt with, so c is -1 or at least 0x80 here and cannot match the zeros
        // that mark unassigned bytes. U+0141 is found at k = 0x23 and becomes byte 0xA3.
        if (c > 0) {
            for (std::size_t k = 0; k < kHighHalf.size(); ++k) {
                if (kHighHalf[k] == c) {
                    mapped = static_cast<char>(0x80 + k);
                    found = true;
                    break;
                }
            }
        }
        // Tied to the search and not to the output, so a "?" that was in the text already does not
        // count as a loss.
        if (!found)
            lossless = false;
        out += mapped;
    }
    return out;
}

std::vector<std::string> CharactersAnsiLacks(std::string_view utf8) {
    std::vector<std::string> lacking;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        const long c = DecodeUtf8(utf8, i);
        // The -1 of a malformed sequence must not pass as below 0x80, hence the test for c >= 0.
        if (c >= 0 && (c < 0x80 || std::find(kHighHalf.begin(), kHighHalf.end(), c) != kHighHalf.end()))
            continue;
        // i has moved past the sequence, so start to i is the character's own bytes.
        std::string shown = c < 0 ? std::string("?") : std::string(utf8.substr(start, i - start));
        if (std::find(lacking.begin(), lacking.end(), shown) == lacking.end())
            lacking.push_back(std::move(shown));
    }
    return lacking;
}

// Stops at the first malformed sequence; empty input is valid.
bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (DecodeUtf8(bytes, i) < 0)
            return false;
    }
    return true;
}

bool IsPlausibleCharacter(char32_t c) {
    if (c < 0x80)
        return true;
    // U+0080..U+009F, the control characters below this range, are left out and so count against
    // UTF-8.
    if (c >= 0xA0 && c <= 0x17F)
        return true;
    if (c == 0x2C7 || c == 0x2D8 || c == 0x2D9 || c == 0x2DB || c == 0x2DD)
        return true;
    return c >= 0x2000 && c <= 0x23FF;
}

// Collects the sample first, then passes bytes straight to the UTF-8 scan. With 4000 bytes held, a
// block of 1000 gives 96 to the sample and the other 904 to ScanUtf8, after DecideHead has scanned
// the sample, so the scan sees the bytes in order.
void EncodingDetector::Feed(std::string_view block) {
    if (FDecided || block.empty())
        return;
    if (!FHeadDone) {
        const std::size_t take = std::min(block.size(), Utf16SampleBytes - FHead.size());
        FHead.append(block.substr(0, take));
        block.remove_prefix(take);
        if (FHead.size() < Utf16SampleBytes)
            return;
        DecideHead();
        if (FDecided)
            return;
    }
    ScanUtf8(block);
}

// Runs once, either when the sample is full or from Finish() for a shorter text. Without a mark or
// UTF-16 the sample itself still has to be scanned, as it holds the start of the text.
void EncodingDetector::DecideHead() {
    FHeadDone = true;
    std::string head;
    head.swap(FHead);
    if (const std::optional<DetectedEncoding> found = MarkOrUtf16(head)) {
        FResult = *found;
        FDecided = true;
        return;
    }
    ScanUtf8(head);
}

// Either uses up all the bytes, perhaps leaving a cut sequence in FCarry, or sets FInvalid and
// FDecided together: one malformed or implausible character leaves Windows-1250 as the only
// verdict.
void EncodingDetector::ScanUtf8(std::string_view bytes) {
    std::size_t i = 0;
    if (!FCarry.empty()) {
        // Complete the sequence cut by the last block's end, then go on.
        const auto lead = static_cast<unsigned char>(FCarry.front());
        // Only leads of two, three or four bytes are ever carried, so the last case can stand for
        // four without a test.
        const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
        while (FCarry.size() < length && i < bytes.size())
            FCarry += bytes[i++];
        // The block was too short to finish the sequence; all of it is now in FCarry.
        if (FCarry.size() < length)
            return;
        std::size_t at = 0;
        const long c = DecodeUtf8(FCarry, at);
        FCarry.clear();
        if (c < 0 || !IsPlausibleCharacter(static_cast<char32_t>(c))) {
            FInvalid = FDecided = true;
            return;
        }
    }
    for (;;) {
        i += AsciiPrefix(bytes.substr(i));
        if (i >= bytes.size())
            return;
        // Set before the sequence is checked or carried, so a text whose only such character is
        // cut by a block's end still counts as holding one.
        FNonAscii = true;
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = (lead & 0xE0) == 0xC0   ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 1;
        // E2 82 at the block's end is carried over, while E2 41 is wrong whatever follows and
        // settles the verdict now.
        if (length > 1 && i + length > bytes.size()) {
            // Cut by the block's end, unless a byte of it is already wrong.
            for (std::size_t k = i + 1; k < bytes.size(); ++k)
                if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80) {
                    FInvalid = FDecided = true;
                    return;
                }
            FCarry.assign(bytes.substr(i));
            return;
        }
        const long c = DecodeUtf8(bytes, i);
        if (c < 0 || !IsPlausibleCharacter(static_cast<char32_t>(c))) {
            FInvalid = FDecided = true;
            return;
        }
    }
}

DetectedEncoding EncodingDetector::Finish() {
    if (!FHeadDone)
        DecideHead();
    // MarkOrUtf16 never answers Windows1250, so another encoding here means the head settled it.
    if (FResult.encoding != TextEncoding::Windows1250 || FResult.markLength > 0)
        return FResult;
    // A sequence the end of the text cut short is malformed.
    const bool utf8 = FNonAscii && !FInvalid && FCarry.empty();
    FDecided = true;
    return {utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1250, 0};
}

DetectedEncoding DetectEncoding(std::string_view bytes) {
    EncodingDetector detector;
    detector.Feed(bytes);
    return detector.Finish();
}

// Pairs bytes across block ends through FByte and FHaveByte. Little-endian 41 01 gives the unit
// 0x0141, the first byte being the low one.
std::string Utf16Decoder::Feed(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        if (!FHaveByte) {
            FByte = static_cast<unsigned char>(b);
            FHaveByte = true;
            continue;
        }
        FHaveByte = false;
        const auto second = static_cast<unsigned char>(b);
        const char16_t unit =
            FBigEndian ? static_cast<char16_t>(FByte << 8 | second) : static_cast<char16_t>(second << 8 | FByte);
        Unit(unit, out);
    }
    return out;
}

std::string Utf16Decoder::Finish() {
    std::string out;
    // A waiting high surrogate and an odd last byte together give one U+FFFD, not two. Both are
    // then cleared, leaving the decoder as new.
    if (FHigh || FHaveByte)
        AppendUtf8(out, 0xFFFD);
    FHigh = 0;
    FHaveByte = false;
    return out;
}

// FHigh holds a high surrogate waiting for its partner; 0 can mean none because no surrogate is 0.
void Utf16Decoder::Unit(char16_t unit, std::string& out) {
    if (unit >= 0xDC00 && unit <= 0xDFFF && FHigh) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(FHigh) - 0xD800) << 10) + (unit - 0xDC00));
        FHigh = 0;
        return;
    }
    // The waiting surrogate got no partner. It is replaced first, to keep the order, and the
    // current unit is then handled by itself; it may be a new high surrogate.
    if (FHigh) {
        AppendUtf8(out, 0xFFFD);
        FHigh = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
        FHigh = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF)
        AppendUtf8(out, 0xFFFD);
    else
        AppendUtf8(out, unit);
}

std::string DecodeToUtf8(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1250:
        return AnsiToUtf8(bytes);
    case TextEncoding::Utf8: {
        // Well-formed text is copied in one go; only damaged text takes the loop, which keeps good
        // sequences byte for byte.
        if (IsValidUtf8(bytes))
            return std::string(bytes);
        std::string out;
        out.reserve(bytes.size());
        std::size_t i = 0;
        while (i < bytes.size()) {
            const std::size_t start = i;
            const long c = DecodeUtf8(bytes, i);
            if (c < 0)
                out += '?';
            else
                out.append(bytes.substr(start, i - start));
        }
        return out;
    }
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        Utf16Decoder decoder(encoding == TextEncoding::Utf16BE);
        return decoder.Feed(bytes) + decoder.Finish();
    }
    }
    return AnsiToUtf8(bytes);
}

std::string TextToUtf8(std::string_view bytes) {
    const DetectedEncoding found = DetectEncoding(bytes);
    // The mark is cut off before decoding, or it would appear in the text as U+FEFF.
    return DecodeToUtf8(bytes.substr(found.markLength), found.encoding);
}

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx, so counting the others counts characters: "Łódź"
    // has seven bytes and gives 4. Nothing is validated.
    for (char ch : utf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string Utf8Left(std::string_view utf8, std::size_t count) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            // The cut falls where the next character starts, so the last one kept has all its
            // bytes. For "Łódź" and count 2 that is i = 4, at the "d". A count beyond the text's
            // length gives the whole text, and 0 gives an empty one.
            if (n == count)
                return std::string(utf8.substr(0, i));
            ++n;
        }
    }
    return std::string(utf8);
}

} // namespace satrove
