#pragma once
// The reading of a point file in parts, several at once.

#include "zbiorio/FileLines.h"
#include "zbiorio/ReaderTypes.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zbiorio {

// Reading of a Windows-1250 or UTF-8 file in parts, several at once, by
// helper threads and by the caller's thread while its next part is not
// ready. Every part begins where a line begins, so each reads its lines as
// the whole file would; the caller's thread takes the parts in order and
// numbers their lines on. A few parts per thread are read ahead of the one
// taken, no more, so memory stays bounded.
class PartedReading {
public:
    // The text of the file lies from `first` (past any byte-order mark) to `end`.
    PartedReading(const std::string& fileName, const ImportSettings& settings, TextEncoding encoding,
                  std::uint64_t first, std::uint64_t end, unsigned helpers);
    ~PartedReading();

    PartedReading(const PartedReading&) = delete;
    PartedReading& operator=(const PartedReading&) = delete;

    // Hands every point to `onPoint` in file order and fills the report, as
    // the reading in one thread does. Answers 0 when the file was read to
    // its end, else the system's error number of the failure that ended it.
    int Deliver(const std::function<void(const ReadPoint&)>& onPoint, ImportReport& report);

private:
    // A part of the file: the lines that begin in its range of bytes, and
    // what reading them found.
    struct Part {
        std::vector<ReadPoint> points;
        ImportReport report;          // line numbers counted from the part's first line
        std::int64_t lines = 0;       // lines of the part looked at
        std::int64_t headerLine = 0;  // a first line of content without numbers, skipped if the file's first
        bool content = false;         // a line other than a blank or comment line
        bool failed = false;          // reading ended in a failure after `lines`
        int error = 0;                // errno of the failure
        std::exception_ptr exception; // what the reading threw
        bool done = false;

        void Clear();
    };

    // About this many parts a file; a part of at least kLeastPartBytes and at
    // most kMostPartBytes bytes.
    static constexpr std::uint64_t kPartsPerFile = 512;
    static constexpr std::uint64_t kLeastPartBytes = 256;
    static constexpr std::uint64_t kMostPartBytes = 256 * 1024;

    void HelperLoop();
    // Reads the next part nobody has taken up, with the lock released, when
    // it lies within the window; false when there is none.
    bool ReadNextPart(std::unique_lock<std::mutex>& lock);
    void ReadPart(std::size_t k, Part& part) const;

    const std::string FFileName;
    const ImportSettings FSettings;
    const TextEncoding FEncoding;
    const std::uint64_t FFirst; // where the text begins, past any byte-order mark
    const std::uint64_t FEnd;
    const std::uint64_t FPartBytes;
    const std::size_t FPartCount;
    const std::size_t FWindow;
    std::vector<Part> FParts; // part k in FParts[k % FWindow]
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::size_t FNextToRead = 0;
    std::size_t FTaken = 0;
    bool FStopping = false;
    std::vector<std::thread> FHelpers;
};

} // namespace zbiorio
