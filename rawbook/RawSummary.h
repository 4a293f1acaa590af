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

#include "rawbook/RawBook.h"

#include <string>
#include <string_view>
#include <vector>

namespace satrove {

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
    double DH = RawMissing;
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
    std::vector<RawPairDifference> ControlChecks;
    RawDifferenceStats ControlStats;
};

// Sums up a book and marks the kind of every occupation (detail point,
// control point, benchmark) by the stored points and the suffixes.
TRawSummary SummarizeRawBook(TRawBook& book, std::string_view secondSuffix, std::string_view controlSuffix);

// "2021-07-15 08:14:00", or "—" for a missing time.
std::string RawStampText(double dateTime);
// "0.012" style metres with the sign, or "—".
std::string RawMetresText(double metres);

// The summary as text, in Polish. Its first line gives the occupations,
// the working days, the bases and the first and last time, in that order.
std::string RawSummaryText(const TRawBook& book, const TRawSummary& summary);

} // namespace satrove
