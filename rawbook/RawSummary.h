#pragma once
// What a field book holds, in figures: occupations, working days, points and
// bases, per day and as a whole, and how double measurements and the
// re-measured control points and benchmarks agree.
//
// Points are told apart by the number suffixes the generator adds: the
// second measurement of a point carries the second-measurement suffix after
// its number ("101" and "101p2"), and an occupied control point or benchmark
// carries the control suffix ("K1" stored in an "SP" record, occupied as
// "K1k", and "K1kp2" when measured twice).
//
// A point listed without a height is occupied with the placeholder antenna
// height 99.0 m and written with the placeholder height 100.000: its pairs
// say nothing about heights and are left out of dH (counted apart).
//
// Every pair is held against the user's limits for the horizontal distance
// and the height difference; a pair over a limit is flagged.

#include "rawbook/RawBook.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace satrove {

// The antenna height written for an occupation of a point without height.
inline constexpr double RawNoHeightAntenna = 99.0;
// True when the occupation is of a point listed without a height.
bool RawHasNoHeight(const RawOccupation& occupation);

// Largest allowed differences of the pairs, metres.
struct RawTolerances {
    double DoubleHorizontal = 0.050;  // two measurements of a point, horizontal distance
    double DoubleVertical = 0.080;    // two measurements of a point, height difference
    double ControlHorizontal = 0.050; // a control point re-measured against its stored position
    double ControlVertical = 0.080;   // a control point or benchmark against its stored height
};

// Flags of a pair over a limit.
enum RawExceeds : std::uint8_t { rexNone = 0, rexHorizontal = 1, rexVertical = 2 };

struct RawDaySummary {
    int Day = 0; // index into TRawBook::Days
    int Occupations = 0;
    int DistinctPoints = 0;
    int Bases = 0;
    double FirstTime = RawMissing;
    double LastTime = RawMissing;
};

// One compared pair: an occupation against another occupation (double
// measurement) or against the stored control point or benchmark.
struct RawPairDifference {
    int Occupation = 0;     // the second measurement, or the occupation of the control point
    int Reference = -1;     // the first measurement; -1 for a stored point
    int StoredPoint = -1;   // index into TRawBook::StoredPoints, or -1
    double DX = RawMissing; // occupation minus reference, metres (NaN for a benchmark)
    double DY = RawMissing;
    double DH = RawMissing; // NaN also when either side has no height
    bool NoHeight = false;  // either side is a point without height: no dH
    std::uint8_t Exceeds = rexNone;
    // Horizontal distance, metres (NaN when either position is missing).
    double Horizontal() const;
};

struct RawComponentStats {
    int Count = 0;
    double Mean = RawMissing;
    double Largest = RawMissing; // the value of largest magnitude, with its sign
    double Rms = RawMissing;
};

struct RawDifferenceStats {
    RawComponentStats X, Y, H;
};

struct TRawSummary {
    std::string SecondSuffix;
    std::string ControlSuffix;
    int Occupations = 0;
    int WorkingDays = 0;
    int Bases = 0;
    int DistinctPoints = 0;
    int DetailOccupations = 0;
    int ControlOccupations = 0;
    int BenchmarkOccupations = 0;
    double FirstTime = RawMissing;
    double LastTime = RawMissing;
    std::vector<RawDaySummary> PerDay;
    std::vector<RawPairDifference> DoubleMeasurements;
    RawDifferenceStats DoubleStats;
    int DoubleWithoutHeight = 0; // pairs left out of dH: a side has no height
    int DoubleExceeding = 0;     // pairs over a limit
    std::vector<RawPairDifference> ControlChecks;
    RawDifferenceStats ControlStats;
    int ControlWithoutHeight = 0;
    int ControlExceeding = 0;
    RawTolerances Tolerances;
};

// Every point number of a book with its first occupation; built once, it
// serves both the summary and the search for the suffixes. One open table of
// occupation numbers (no node of its own for each number), looked up by the
// numbers' texts in the book; the book must outlive it and keep its
// occupations as they are.
class RawNumberIndex {
public:
    explicit RawNumberIndex(const TRawBook& book);
    // The first occupation with this number, -1 when there is none.
    int Find(std::string_view number) const;
    bool Contains(std::string_view number) const { return Find(number) >= 0; }
    // The first occupation of the number of occupation `i`.
    int FirstOf(int i) const { return FFirstOf[static_cast<std::size_t>(i)]; }
    // The first occupation of every number, in the book's order.
    const std::vector<int>& Firsts() const { return FFirsts; }

private:
    const TRawBook& FBook;
    std::vector<std::uint64_t> FSlots; // hash's upper half, occupation + 1; 0 for an empty slot
    std::uint64_t FMask = 0;
    std::vector<int> FFirsts;
    std::vector<int> FFirstOf;
};
inline RawNumberIndex IndexRawNumbers(const TRawBook& book) { return RawNumberIndex(book); }

// Sums up a book and marks the kind of every occupation (detail point,
// control point, benchmark) by the stored points and the suffixes. `index`,
// when given, is IndexRawNumbers of the book.
TRawSummary SummarizeRawBook(TRawBook& book, std::string_view secondSuffix, std::string_view controlSuffix,
                             const RawTolerances& tolerances = {}, const RawNumberIndex* index = nullptr);

// The suffixes a book's point numbers show. The second-measurement suffix is
// the ending that most often turns a point number into another one measured
// within a metre of it ("101" and "101p2"); the control suffix the ending
// that most often turns the number of a stored control point or benchmark
// into an occupied one ("K1" and "K1k"; empty when the numbers are the same).
// Found tells whether the book showed it at all.
struct RawSuffixGuess {
    std::string Second;
    std::string Control;
    bool SecondFound = false;
    bool ControlFound = false;
};
RawSuffixGuess GuessRawSuffixes(const TRawBook& book, const RawNumberIndex* index = nullptr);

// "2021-07-15 08:14:00", or "—" for a missing time.
std::string RawStampText(double dateTime);
// "0.012" style metres with the sign, or "—".
std::string RawMetresText(double metres);

// "poziomo", "pionowo", "poziomo i pionowo" or "" for the flags of a pair.
std::string RawExceedsText(std::uint8_t exceeds);
// "Przekroczenia: podwójne pomiary 2 z 40 (dopuszczalne: ...), osnowa i
// repery 0 z 12 (...)": the pairs over the limits, with the limits.
std::string RawExceedingText(const TRawSummary& summary);

// The summary as text, in Polish. Its first line gives the occupations,
// the working days, the bases and the first and last time, in that order;
// the second how many pairs are over the limits.
std::string RawSummaryText(const TRawBook& book, const TRawSummary& summary);

} // namespace satrove
