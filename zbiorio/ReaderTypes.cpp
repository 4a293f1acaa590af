#include "zbiorio/ReaderTypes.h"

#include <algorithm>
#include <limits>

namespace zbiorio {

void LineList::Add(std::int64_t lineNumber) {
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    if (count < most)
        ++count;
    if (lines.size() < Kept)
        lines.push_back(static_cast<std::int32_t>(std::min(lineNumber, most)));
}

void LineList::AddShifted(const LineList& from, std::int64_t before) {
    for (const std::int32_t line : from.lines)
        Add(before + line);
    const std::int64_t rest = from.count - static_cast<std::int64_t>(from.lines.size());
    count = static_cast<std::int32_t>(std::min<std::int64_t>(count + rest, std::numeric_limits<std::int32_t>::max()));
}

} // namespace zbiorio
