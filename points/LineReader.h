#pragma once
// Reads a text file line by line in bounded memory: lines end at CR LF, CR or
// LF, and a line longer than the limit is not kept whole (it is marked as
// too long and its text holds only the first `maxLineLength` bytes).
// A reader of text rather than numbers asks for the lines as UTF-8: the
// file's encoding is then told by EncodingDetector (one pass over the file
// before the first line, stopping as soon as the verdict is certain).

#include "platform/AnsiText.h"

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace satrove {

class TLineReader {
public:
    // Opens the file; throws IoError when it cannot be opened.
    TLineReader(const std::string& path, std::size_t maxLineLength, bool asUtf8 = false);

    // The next line (bytes as stored, or UTF-8 when asked for, without its
    // line end); false at the end.
    // Throws IoError when reading fails.
    bool Next(std::string& line, bool& tooLong);

    // 1-based number of the line last returned.
    std::size_t LineNumber() const { return FLineNumber; }

    // The encoding found when the lines are given as UTF-8.
    TextEncoding Encoding() const { return FEncoding; }

private:
    bool Fill();

    std::string FPath;
    std::ifstream FIn;
    std::vector<char> FRaw;
    std::string FBuffer; // the bytes read, or their UTF-8
    bool FDecode;
    TextEncoding FEncoding = TextEncoding::Windows1250;
    std::optional<Utf16Decoder> FUtf16;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    std::size_t FMax;
    std::size_t FLineNumber = 0;
    bool FEof = false;
};

} // namespace satrove
