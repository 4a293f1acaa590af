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

// Where the suffixes of a book came from.
enum class SuffixSource : std::uint8_t {
    ssGiven,      // the command line (the main window passes the run's)
    ssFound,      // found in the file's point numbers
    ssRemembered, // the viewer's settings: the file showed none
    ssEdited      // changed by the user in the summary
};

// How a book is opened: the suffixes, given or remembered (used when the
// file shows none), and the limits of the pairs.
struct TViewerOpenOptions {
    std::string SecondSuffix = "p2";
    std::string ControlSuffix = "k";
    // Given suffixes are used as they are; the others are looked for in the file.
    bool SecondGiven = false;
    bool ControlGiven = false;
    RawTolerances Tolerances;
};

struct TViewerBook {
    std::string Path; // UTF-8
    TRawBook Book;
    TRawSummary Summary;
    SuffixSource SecondSource = SuffixSource::ssGiven;
    SuffixSource ControlSource = SuffixSource::ssGiven;
    // The pair flags of every occupation (RawExceeds; either measurement of
    // a pair over a limit, or the occupation of a control point).
    std::vector<std::uint8_t> Exceeds;
    // Extent of the plausible plane positions (occupations and located
    // bases), metres; the map is fitted to it.
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    bool HasExtent = false;
    // Occupations whose position is far from all the others (a mistyped or
    // corrupt coordinate), in file order: left out of the extent, listed.
    std::vector<int> OffMap;
    // Occupations in time order within each day? (false when some day's
    // times go backwards; the timeline then searches linearly).
    bool TimesInOrder = true;

    // Recomputes the summary (and the kinds of the points and the flags)
    // with other suffixes or limits.
    void Summarize(const std::string& secondSuffix, const std::string& controlSuffix, const RawTolerances& tolerances,
                   const RawNumberIndex* index = nullptr);
    void Summarize(const std::string& secondSuffix, const std::string& controlSuffix) {
        Summarize(secondSuffix, controlSuffix, Summary.Tolerances);
    }
    // Number of occupations flagged in Exceeds.
    int ExceedingOccupations() const;
};

// A position farther than this many times the spread of the book (the
// median of the distances from the median position), and at least
// MinOffMapDistance, from the median position is set aside. A book of two
// distant jobs keeps both: half its points then lie that far.
inline constexpr double OffMapSpreads = 50;
inline constexpr double MinOffMapDistance = 20000; // metres

// Progress of opening, shared with the thread that reads.
struct TOpenProgress {
    std::atomic<std::uint64_t> Done{0};
    std::atomic<std::uint64_t> Total{0};
    std::atomic<bool> Cancel{false};
};

// Reads and prepares a book. Throws IoError when the file cannot be read;
// answers nullptr when the read was cancelled.
std::shared_ptr<TViewerBook> OpenViewerBook(const std::string& path, const TViewerOpenOptions& options,
                                            TOpenProgress* progress = nullptr);
// With the given suffixes.
std::shared_ptr<TViewerBook> OpenViewerBook(const std::string& path, const std::string& secondSuffix,
                                            const std::string& controlSuffix, TOpenProgress* progress = nullptr);

// Prepares a book read into `book` (the summary, the extent, the time
// order), as OpenViewerBook does after reading.
void PrepareViewerBook(TViewerBook& book, const TViewerOpenOptions& options);

} // namespace satrove
