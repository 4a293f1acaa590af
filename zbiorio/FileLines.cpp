/*
 * Reads a point file in blocks, first to settle its encoding, then to hand its lines to an
 * interpreter. DetectFileEncoding leaves the stream where the text begins, and InterpretLines goes
 * on from the stream's current position. LineStartFrom moves the stream, so a caller must seek
 * before reading lines after it. In all three a short read is the normal end of the file, and only
 * bad() counts as a failure.
 */
#include "zbiorio/FileLines.h"

#include "zbiorio/LineSplitter.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace zbiorio {

bool DetectFileEncoding(std::ifstream& in, TextEncoding& encoding) {
    satrove::EncodingDetector detector;
    std::string block(kBlockSize, '\0');
    while (!detector.Decided()) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            return false;
        if (got == 0)
            break;
        detector.Feed(std::string_view(block).substr(0, got));
    }
    const satrove::DetectedEncoding found = detector.Finish();
    encoding = found.encoding;
    // Reaching the end of the file leaves the fail bit set, and seekg would then do nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(found.markLength));
    return static_cast<bool>(in);
}

bool InterpretLines(std::ifstream& in, std::uint64_t length, TextEncoding encoding, LineInterpreter& interpreter) {
    LineSplitter splitter;
    const auto onLine = [&](std::string_view line) {
        if (encoding == TextEncoding::Windows1250) {
            // Five bytes have no character in Windows-1250 and become "?".
            interpreter.Line(line, satrove::HoldsUnassignedCp1250Byte(line));
            return;
        }
        bool lossless = true;
        const std::string ansi = satrove::Utf8ToAnsi(line, lossless);
        interpreter.Line(ansi, !lossless);
    };
    const auto onOverlong = [&] { interpreter.Unread(); };
    std::optional<satrove::Utf16Decoder> utf16;
    // One decoder serves all blocks, since a block may end in the middle of a character; its text
    // then takes the UTF-8 branch of onLine.
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE)
        utf16.emplace(encoding == TextEncoding::Utf16BE);

    std::string block(kBlockSize, '\0');
    while (length > 0) {
        in.read(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), length)));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad()) {
            // The splitter is not finished here, so the piece of a line it still holds is not
            // interpreted as a whole line.
            interpreter.Unread();
            return false;
        }
        if (got == 0)
            break;
        length -= got;
        const std::string_view bytes = std::string_view(block).substr(0, got);
        if (utf16)
            splitter.Feed(utf16->Feed(bytes), onLine, onOverlong);
        else
            splitter.Feed(bytes, onLine, onOverlong);
    }
    // The decoder is finished before the splitter, so that whatever it still held joins the last
    // line.
    if (utf16)
        splitter.Feed(utf16->Finish(), onLine, onOverlong);
    splitter.Finish(onLine, onOverlong);
    return true;
}

std::optional<std::uint64_t> LineStartFrom(std::ifstream& in, std::uint64_t pos, std::uint64_t limit) {
    in.clear();
    // Starts one byte early so that a break just before `pos` counts; `pos` must be at least 1, or
    // the unsigned subtraction wraps.
    in.seekg(static_cast<std::streamoff>(pos - 1));
    std::array<char, 4096> buffer{};
    std::uint64_t offset = pos - 1; // of the next byte read
    // Lives outside the loop, so a break at the end of one buffer is still known in the next.
    int previous = -1;
    while (offset < limit) {
        in.read(buffer.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(buffer.size(), limit - offset)));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            return std::nullopt;
        if (got == 0)
            break;
        for (std::size_t k = 0; k < got; ++k) {
            const std::uint64_t at = offset + k;
            if (previous == '\n')
                return at;
            // In "a", CR, LF, "b" a search from 2 meets the LF after the CR and returns 3, the
            // same as a search from 3.
            if (previous == '\r')
                return buffer[k] == '\n' ? std::min(at + 1, limit) : at;
            previous = buffer[k];
        }
        offset += got;
    }
    return limit;
}

} // namespace zbiorio
