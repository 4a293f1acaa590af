#pragma once
// The meaning of each line of a point file: a point, a blank, comment or
// header line, or a line that is not read.

#include "zbiorio/ReaderTypes.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace zbiorio {

// Interprets the lines of a file, or of a part of it, one after another,
// handing every point to `onPoint` and reporting the lines not read. Line
// numbers count from the first line given and saturate rather than
// overflow.
class LineInterpreter {
public:
    LineInterpreter(const ImportSettings& given, const std::function<void(ReadPoint&)>& onPoint, ImportReport& report);

    // `replaced`: characters of the line had no Windows-1250 form and are "?".
    void Line(std::string_view raw, bool replaced = false);

    // A line that was not looked at: too long, or cut short by a read failure.
    void Unread() {
        ++FLineNumber;
        FSeenContent = true;
        FReport.rejected.Add(FLineNumber);
    }

    std::int64_t Lines() const { return FLineNumber; }
    bool SeenContent() const { return FSeenContent; }
    // The number of the line skipped as a header, or 0.
    std::int64_t HeaderLine() const { return FHeaderLine; }

private:
    ImportSettings FSettings;
    const std::function<void(ReadPoint&)>& FOnPoint; // may take the point's texts
    ImportReport& FReport;
    ReadPoint FPoint; // the point of the current line
    bool FSeenContent = false;
    std::int64_t FLineNumber = 0;
    std::int64_t FHeaderLine = 0;
};

} // namespace zbiorio
