#pragma once
// The point lists of a generation run: read from their files, the second
// series made from the detail points, and the control points and
// benchmarks written as stored points and displaced for their occupations.

#include "fieldbook/RawRecords.h"
#include "platform/Random.h"
#include "points/ImportBridge.h"
#include "points/TGeoTable.h"

#include <memory>
#include <string>

namespace satrove {

// How far a control point is displaced before it is occupied, metres.
inline constexpr double kControlRange = 0.1;
// How far a benchmark whose position is given in whole metres (known only
// roughly) is displaced; the others are displaced kBenchmarkRange.
inline constexpr double kBenchmarkRoughRange = 2.0;
inline constexpr double kBenchmarkRange = 0.3;

// An empty list held in memory.
std::unique_ptr<TGeoTable> NewMemoryTable();

int CountOf(const TGeoTable& table);

// A named list as read: `Imported` is false when the point-exchange library
// could not read it at all and has told the user why (no usable library,
// too many points); the list is then empty. Table is null for a list not
// named.
struct ListRead {
    std::unique_ptr<TGeoTable> Table;
    bool Imported = true;
};

// Reads a named list through the point-exchange library found by `setup`,
// with `threads` threads. A file that is no readable regular file, or that
// the library could not read, throws IoError naming the file and the reason.
ListRead ReadList(const std::string& path, const ImportSetup& setup, int threads);

// Throws IoError naming the file and the reason unless `path` names a
// regular file: the error reading the list would raise, raised before any
// other check.
void CheckListReadable(const std::string& path);

// As ReadList; an empty path names no list.
ListRead ReadOptionalList(const std::string& path, const ImportSetup& setup, int threads);

// The second series: the detail points mirrored about their position, the
// detail list moved by the same amount the other way; each copy's number
// gets `suffix`.
std::unique_ptr<TGeoTable> BuildCopyList(TRandom& rng, TGeoTable& detail, const std::string& suffix, int threads);

// Writes the control points as stored points, displaces them and puts the
// first half (n div 2) in `early`, the rest in `late`, numbers with
// `controlSuffix`.
void WriteControlPoints(TRandom& rng, TRawFile& file, TGeoTable& control, TGeoTable& early, TGeoTable& late,
                        const std::string& controlSuffix);

// The same for the benchmarks, stored with their heights.
void WriteBenchmarks(TRandom& rng, TRawFile& file, TGeoTable& benchmarks, TGeoTable& early, TGeoTable& late,
                     const std::string& controlSuffix);

} // namespace satrove
