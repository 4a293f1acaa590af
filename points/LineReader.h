#pragma once
// Reads a text file line by line in bounded memory: lines end at CR LF, CR or
// LF, and a line longer than the limit is not kept whole (it is marked as
// too long and its text holds only the first `maxLineLength` bytes).

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace satrove {

class TLineReader {
public:
    // Opens the file; throws IoError when it cannot be opened.
    TLineReader(const std::string& path, std::size_t maxLineLength);

    // The next line (bytes as stored, without its line end); false at the end.
    // Throws IoError when reading fails.
    bool Next(std::string& line, bool& tooLong);

    // 1-based number of the line last returned.
    std::size_t LineNumber() const { return FLineNumber; }

private:
    bool Fill();

    std::string FPath;
    std::ifstream FIn;
    std::vector<char> FBuffer;
    std::size_t FPos = 0;
    std::size_t FEnd = 0;
    std::size_t FMax;
    std::size_t FLineNumber = 0;
    bool FEof = false;
};

} // namespace satrove
