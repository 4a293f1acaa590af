#include "points/LineReader.h"

#include "platform/IoError.h"

#include <cerrno>

namespace satrove {
namespace {
constexpr std::size_t kBlock = 64 * 1024;
}

TLineReader::TLineReader(const std::string& path, std::size_t maxLineLength)
    : FPath(path), FIn(path, std::ios::binary), FBuffer(kBlock), FMax(maxLineLength) {
    if (!FIn)
        throw IoError(path, SystemErrorText(errno));
}

bool TLineReader::Fill() {
    if (FEof)
        return false;
    FIn.read(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
    const auto got = static_cast<std::size_t>(FIn.gcount());
    if (FIn.bad())
        throw IoError(FPath, SystemErrorText(errno));
    if (got < FBuffer.size())
        FEof = true;
    FPos = 0;
    FEnd = got;
    return got > 0;
}

bool TLineReader::Next(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool any = false;
    for (;;) {
        if (FPos == FEnd && !Fill()) {
            if (!any)
                return false;
            ++FLineNumber;
            return true;
        }
        any = true;
        const char c = FBuffer[FPos++];
        if (c == '\n' || c == '\r') {
            if (c == '\r') {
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
