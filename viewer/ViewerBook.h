#pragma once
// A field book opened in the viewer: what the reader found, its summary, and
// the values every view draws from, prepared once when the file is opened
// (off the window's thread).

#include "rawbook/RawBook.h"
#include "rawbook/RawSummary.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace satrove {

struct TViewerBook {
    std::string Path; // UTF-8
    TRawBook Book;
    TRawSummary Summary;
    // Extent of every plane position (occupations and located bases), metres.
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    bool HasExtent = false;
    // Occupations in time order within each day? (false when some day's
    // times go backwards; the timeline then searches linearly).
    bool TimesInOrder = true;

    // Recomputes the summary (and the kinds of the points) with other suffixes.
    void Summarize(const std::string& secondSuffix, const std::string& controlSuffix);
};

// Progress of opening, shared with the thread that reads.
struct TOpenProgress {
    std::atomic<std::uint64_t> Done{0};
    std::atomic<std::uint64_t> Total{0};
    std::atomic<bool> Cancel{false};
};

// Reads and prepares a book. Throws IoError when the file cannot be read;
// answers nullptr when the read was cancelled.
std::shared_ptr<TViewerBook> OpenViewerBook(const std::string& path, const std::string& secondSuffix,
                                            const std::string& controlSuffix, TOpenProgress* progress = nullptr);

} // namespace satrove
