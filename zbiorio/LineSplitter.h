#pragma once
// The lines of a stream of text blocks.

#include "zbiorio/ReaderTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zbiorio {

// The first CR or LF at or after `pos`, or npos. A plain loop: a list of a
// million points is searched byte by byte, and find_first_of looks every
// byte up in its set with a call.
inline std::size_t FindLineBreak(std::string_view text, std::size_t pos) {
    for (std::size_t i = pos; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n')
            return i;
    return std::string_view::npos;
}

// Cuts a stream of blocks into lines at CR LF, CR or LF, keeping at most
// MaxLineLength bytes of the current line; a final line break adds no line.
class LineSplitter {
public:
    template <typename OnLine, typename OnOverlong>
    void Feed(std::string_view block, OnLine&& onLine, OnOverlong&& onOverlong) {
        std::size_t pos = 0;
        if (FAfterCR && !block.empty()) {
            FAfterCR = false;
            if (block.front() == '\n')
                pos = 1;
        }
        while (pos < block.size()) {
            const std::size_t end = FindLineBreak(block, pos);
            if (end != std::string_view::npos && FPending.empty() && !FOverlong && end - pos <= MaxLineLength) {
                // A whole line inside the block goes out as it lies there.
                onLine(block.substr(pos, end - pos));
            } else {
                Append(block.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
                if (end == std::string_view::npos)
                    return;
                EndLine(onLine, onOverlong);
            }
            pos = end + 1;
            if (block[end] == '\r') {
                if (pos == block.size())
                    FAfterCR = true;
                else if (block[pos] == '\n')
                    ++pos;
            }
        }
    }

    template <typename OnLine, typename OnOverlong> void Finish(OnLine&& onLine, OnOverlong&& onOverlong) {
        if (!FPending.empty() || FOverlong)
            EndLine(onLine, onOverlong);
    }

private:
    void Append(std::string_view piece) {
        if (FOverlong)
            return;
        if (FPending.size() + piece.size() > MaxLineLength) {
            FOverlong = true;
            std::string().swap(FPending);
            return;
        }
        FPending.append(piece);
    }

    template <typename OnLine, typename OnOverlong> void EndLine(OnLine&& onLine, OnOverlong&& onOverlong) {
        if (FOverlong)
            onOverlong();
        else
            onLine(std::string_view(FPending));
        FPending.clear();
        FOverlong = false;
    }

    std::string FPending;
    bool FOverlong = false;
    bool FAfterCR = false;
};

} // namespace zbiorio
