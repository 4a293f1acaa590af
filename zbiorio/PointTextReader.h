#pragma once
// Reading of text point files: one point per line, columns in a configured
// order. Works on Windows-1250 text; UTF-8 and UTF-16 input is converted
// first.

#include "zbiorio/ReaderTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace zbiorio {

// What one reading of a point file found.
struct PointListResult {
    std::vector<ReadPoint> points; // in file order; empty when they were handed to a sink instead
    LineList rejected;             // lines not read as points (blank, comment and header lines excepted)
    LineList replaced;             // points whose line held characters Windows-1250 lacks, written as "?"
    // 0 when the file was read to its end (with or without points), else
    // the system's error number (errno) of the failure to open or read it:
    // ENOMEM when memory ran out while reading, EIO when no number tells.
    int error = 0;
};

// Reads the whole point file into the result. Its encoding is told by
// satrove::EncodingDetector: a byte-order mark, UTF-16 by its zero bytes,
// UTF-8 when well-formed and plausible as Polish text, Windows-1250
// otherwise. Nothing is read when the file cannot be opened; a read
// failure midway ends the reading and reports the line it met as not read.
// Memory running out while keeping the points throws std::bad_alloc.
PointListResult ReadPointList(const std::string& fileName, const ImportSettings& settings);

// As above, but every point goes to `onPoint` as soon as it is read and
// not into the result, so the file is read block by block in memory
// bounded whatever its size. With more than one core (CoresForThreads),
// unless settings.threads is 1, a Windows-1250 or UTF-8 file is read in
// parts by helper threads and the caller's own; the points still reach
// `onPoint` in the caller's thread, in file order, with the same result as
// when read in one thread. What `onPoint` throws ends the reading and
// passes through.
PointListResult ReadPointList(const std::string& fileName, const ImportSettings& settings,
                              const std::function<void(const ReadPoint&)>& onPoint);

} // namespace zbiorio
