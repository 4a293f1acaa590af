/*
 * Serves lines from a buffer that holds one decoded block at a time. Next takes bytes from it
 * singly and calls Fill when they run out, so a line may span blocks. When UTF-8 is asked for, the
 * constructor settles the encoding first, then goes back to just past the encoding mark.
 */
#include "points/LineReader.h"

#include "platform/IoError.h"

#include <cerrno>

namespace satrove {
namespace {
constexpr std::size_t kBlock = 64 * 1024;
}

TLineReader::TLineReader(const std::string& path, std::size_t maxLineLength, bool asUtf8)
    : FPath(path), FIn(path, std::ios::binary), FRaw(kBlock), FDecode(asUtf8), FMax(maxLineLength) {
    if (!FIn)
        throw IoError(path, SystemErrorText(errno));
    if (!FDecode)
        return;
    EncodingDetector detector;
    while (!detector.Decided()) {
        FIn.read(FRaw.data(), static_cast<std::streamsize>(FRaw.size()));
        const auto got = static_cast<std::size_t>(FIn.gcount());
        if (FIn.bad())
            throw IoError(FPath, SystemErrorText(errno));
        if (got == 0)
            break;
        detector.Feed(std::string_view(FRaw.data(), got));
    }
    const DetectedEncoding found = detector.Finish();
    FEncoding = found.encoding;
    if (FEncoding == TextEncoding::Utf16LE || FEncoding == TextEncoding::Utf16BE)
        FUtf16.emplace(FEncoding == TextEncoding::Utf16BE);
    // Detection may have run into the end of the file, and seekg fails while the stream's fail
    // flag is set.
    FIn.clear();
    FIn.seekg(static_cast<std::streamoff>(found.markLength));
    if (!FIn)
        throw IoError(FPath, SystemErrorText(errno));
}

bool TLineReader::Fill() {
    if (FEof)
        return false;
    FIn.read(FRaw.data(), static_cast<std::streamsize>(FRaw.size()));
    const auto got = static_cast<std::size_t>(FIn.gcount());
    if (FIn.bad())
        throw IoError(FPath, SystemErrorText(errno));
    // A file of exactly 65536 bytes fills the first read, so only a second read, of 0 bytes, sets
    // FEof.
    if (got < FRaw.size())
        FEof = true;
    const std::string_view raw(FRaw.data(), got);
    if (!FDecode || FEncoding == TextEncoding::Utf8)
        FBuffer.assign(raw);
    else if (FUtf16)
        FBuffer = FUtf16->Feed(raw) + (FEof ? FUtf16->Finish() : std::string());
    else
        FBuffer = AnsiToUtf8(raw);
    FPos = 0;
    FEnd = FBuffer.size();
    // A block of UTF-16 may end inside its first character.
    if (FEnd == 0 && !FEof)
        return Fill();
    return FEnd > 0;
}

bool TLineReader::Next(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool any = false;
    for (;;) {
        if (FPos == FEnd && !Fill()) {
            // "a\nb" gives two lines, "a\n" one and an empty file none.
            if (!any)
                return false;
            ++FLineNumber;
            return true;
        }
        any = true;
        const char c = FBuffer[FPos++];
        if (c == '\n' || c == '\r') {
            if (c == '\r') {
                // A CR LF pair can straddle two blocks; without loading the next one here, its LF
                // would count as an extra empty line.
                if (FPos == FEnd)
                    Fill();
                if (FPos < FEnd && FBuffer[FPos] == '\n')
                    ++FPos;
            }
            ++FLineNumber;
            return true;
        }
        if (line.size() < FMax)
            line += c;
        else
            tooLong = true;
    }
}

} // namespace satrove
