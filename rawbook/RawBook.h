#pragma once
// A RAW field book read into memory: the header, the working days, the base
// set-ups, the antenna heights and every occupation (an epoch record "EP",
// its quality record "GQ" and its stored point "GS"), with the stored
// control points and benchmarks ("SP").
//
// Reading never stops at a bad line. A line that is not a record, a record
// with a malformed field, or records out of their order (a "GQ" or "GS"
// without its "EP") are listed in Problems with their line numbers and
// reasons (Polish texts, shown to the user), and everything else is kept:
// a malformed field leaves its value missing (NaN, or -1 for counts), and a
// record of an unknown type is kept in OtherRecords as it stands.
//
// The file is Windows-1250 (a UTF-8 byte-order mark makes it UTF-8), with
// CR LF or LF line ends. Texts in memory are UTF-8.

#include "rawbook/CompactText.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace satrove {

inline constexpr double RawMissing = std::numeric_limits<double>::quiet_NaN();

enum class RawPointKind : std::uint8_t { rpkDetail, rpkControl, rpkBenchmark };

struct RawProblem {
    std::int64_t Line = 0;
    std::string Reason;
};

struct RawOtherRecord {
    std::int64_t Line = 0;
    std::string Text;
};

// "SP": a control point (with its position) or a benchmark (height only).
struct RawStoredPoint {
    std::string Number;
    double X = RawMissing; // northing "N ", metres
    double Y = RawMissing; // easting "E ", metres
    double H = RawMissing; // "EL", metres
    std::int64_t Line = 0;
    bool IsBenchmark() const { return X != X || Y != Y; }
};

// "JB,DT": one working day and the occupations recorded on it.
struct RawDay {
    double Date = RawMissing; // days since 30 December 1899
    std::string Text;         // the date as written ("mm-dd-yy")
    std::int64_t Line = 0;
    int FirstOccupation = 0; // occupations [FirstOccupation, EndOccupation)
    int EndOccupation = 0;
};

// "BP": a base station set up.
struct RawBase {
    std::string Name;
    double Latitude = RawMissing;  // degrees
    double Longitude = RawMissing; // degrees
    double Height = RawMissing;    // "HT" as written, metres
    int Day = -1;
    std::int64_t Line = 0;
    int FirstOccupation = 0; // occupations measured from it: [FirstOccupation, EndOccupation)
    int EndOccupation = 0;
    // Plane position estimated from the occupations around it (the record
    // carries latitude and longitude only); NaN when it cannot be told.
    double X = RawMissing;
    double Y = RawMissing;
};

// One occupation: "EP" + "GQ" + "GS". Kept compact (a book may hold
// millions): the texts in 16 bytes each, the fields in an order that leaves
// no gaps.
struct RawOccupation {
    double X = RawMissing;                   // "N ": plane northing, metres
    double Y = RawMissing;                   // "E ": plane easting, metres
    double H = RawMissing;                   // "EL": height, metres
    double Latitude = RawMissing;            // "LA", degrees
    double Longitude = RawMissing;           // "LN", degrees
    double EllipsoidalHeight = RawMissing;   // "HT", metres
    double HorizontalPrecision = RawMissing; // "RH", metres
    double VerticalPrecision = RawMissing;   // "RV", metres
    double Pdop = RawMissing;                // "PD"
    double AntennaHeight = RawMissing;       // the last "AH" before it, metres
    TCompactText Number;
    TCompactText Code;
    std::int64_t Line = 0; // line of its "GS" record
    int Seconds = -1;      // "TM": time of day in seconds, -1 when missing
    int Satellites = -1;   // "SV"
    int Epochs = -1;       // "NE"
    int Day = -1;          // index into Days, -1 before the first day record
    int Base = -1;         // index into Bases, -1 before the first base record
    RawPointKind Kind = RawPointKind::rpkDetail;
};

struct TRawBook {
    std::string JobName;     // "JB,NM"
    std::string JobDateText; // "JB,...,DT" of the job record
    double JobDate = RawMissing;
    std::string Zone;                  // "CS,...,ZN"
    std::string Datum;                 // "CS,...,DN"
    std::string Geoid;                 // "VA,...,GN"
    double AntennaOffset = RawMissing; // "EQ,...,VO"
    std::vector<RawStoredPoint> StoredPoints;
    std::vector<RawDay> Days;
    std::vector<RawBase> Bases;
    std::vector<RawOccupation> Occupations;
    std::vector<RawOtherRecord> OtherRecords;
    // The first MaxListedProblems problems; ProblemCount counts them all.
    std::vector<RawProblem> Problems;
    std::int64_t ProblemCount = 0;
    std::int64_t LineCount = 0;

    static constexpr std::size_t MaxListedProblems = 10000;
    // Longer lines are reported and skipped: no record is that long.
    static constexpr std::size_t MaxLineLength = 1 << 20;

    // Date-time (days since 30 December 1899 with the time as fraction) of
    // an occupation; NaN when its day or time is missing.
    double TimeOf(const RawOccupation& occupation) const;
};

// Feeds a RAW file line by line into a book. Finish() completes the book:
// it closes a pending occupation, the day and base ranges, and estimates the
// plane positions of the bases.
class TRawBookParser {
public:
    // `utf8`: the lines are UTF-8 (as EncodingDetector found, or decoded
    // from UTF-16), else Windows-1250. A UTF-8 byte-order mark at the start
    // of the first line makes them UTF-8 in any case.
    explicit TRawBookParser(TRawBook& book, bool utf8 = false) : FBook(book), FUtf8(utf8) {}
    // One line without its line end (a trailing CR is dropped here).
    void Line(std::string_view bytes);
    // The last line given had no line end: the file may have been cut short.
    void LastLineUnterminated();
    void Finish();

private:
    friend class TPartedRawParse;
    // The parser reads a later part of a file, on its own: its first line
    // is not the file's first, and its occupations before its first day and
    // base records belong to the day and base of the parts before.
    void Continue();
    // Ends a part: drops its pending epoch; answers whether there was one.
    bool FinishPart();

    void Problem(std::string reason);
    void Record(std::string_view type, std::string_view line);
    void StartOccupation();
    void DropPendingEpoch(const char* reason);

    TRawBook& FBook;
    std::int64_t FLine = 0;
    bool FUtf8 = false;
    bool FJobSeen = false;
    double FAntennaHeight = RawMissing;
    // The occupation being assembled from "EP" and "GQ" until its "GS".
    RawOccupation FPending;
    bool FHasEpoch = false;
    bool FHasQuality = false;
    std::int64_t FEpochLine = 0;
    // Day and time of the last occupation with both, to find a time that
    // goes backwards within a working day.
    int FLastDay = -1;
    int FLastSeconds = -1;

    // What a part read on its own tells about how it joins the parts before.
    bool FContinued = false;
    bool FSawLine = false;      // a line that is not empty
    bool FFirstIsEpoch = false; // the first such line is an "EP" record
    bool FHeaderSeen = false;   // a record of the file's header ("JB,NM", "CS", "EQ", "VA")
    bool FLongLine = false;     // a line beyond MaxLineLength
    bool FAntennaSet = false;   // an "AH" record
    int FInheritedAntenna = 0;  // occupations before the first "AH" record
    bool FInheritsDay = false;  // an occupation before the first day record
    bool FInheritsBase = false; // an occupation before the first base record
    bool FHasTimed = false;     // an occupation with day and time; the first's:
    int FFirstTimedDay = -1;
    int FFirstTimedSeconds = -1;
};

// Progress of a read: answer false to stop it.
using RawReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Reads a whole RAW file. Throws IoError (path and reason) when the file
// cannot be opened or read; answers false when `progress` stopped the read
// (the book is then incomplete).
bool ReadRawBook(const std::string& path, TRawBook& book, const RawReadProgress& progress = {});

// Reads a RAW file held in memory (no progress).
void ParseRawBook(std::string_view bytes, TRawBook& book);
// The same, the text cut into `parts` parts read at once (each beginning at
// a line, an "EP" record where there is one near); the book is the one
// ParseRawBook makes.
void ParseRawBookInParts(std::string_view bytes, TRawBook& book, unsigned parts);

} // namespace satrove
