/*
 * Reads the point lists into memory tables and prepares them for the survey. The detail list can
 * be given a mirrored second series, while control points and benchmarks are written to the field
 * book as given, then displaced and split into an early and a late half. The functions that
 * displace points change the table passed in, so a second call would move them again. They draw
 * from the generator they are given, so the order of the calls decides the result.
 */
#include "generator/PointLists.h"

#include "generator/ObservationSimulator.h"
#include "platform/IoError.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "points/MessageTexts.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <new>
#include <system_error>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// Radius of the draw that only lifts a benchmark: its height moves by up to 0.08/200 + 0.05 =
// 0.0504 m.
constexpr double kBenchmarkHeightRange = 0.08;
constexpr double kCopyRange = 0.026;

// A named list must be a readable regular file: anything else is an input
// error naming the file and the reason, before anything is written.
[[noreturn]] void ListUnreadable(const std::string& path, const std::string& reason) {
    throw IoError(path, Fill(msg::ListUnreadable, {reason}));
}

} // namespace

// Tests what kind of file the path leads to, following links, and not whether it may be opened.
void CheckListReadable(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    // A failed query, such as one into a folder that may not be entered, also counts as not
    // existing and is reported with its own code; with no code the reason is ENOENT.
    if (!fs::exists(status))
        ListUnreadable(path, SystemErrorText(ec && ec.value() != ENOENT ? ec.value() : ENOENT));
    if (fs::is_directory(status))
        ListUnreadable(path, SystemErrorText(EISDIR));
    if (!fs::is_regular_file(status))
        ListUnreadable(path, "to nie jest zwykły plik");
}

namespace {

// The first n div 2 points go to the early list, the rest to the late list.
void SplitEarlyLate(const TGeoTable& list, TGeoTable& early, TGeoTable& late, const std::string& controlSuffix) {
    // The odd point goes to the late list: of 5 points 2 are early and 3 late, and a single point
    // is late.
    const int half = CountOf(list) / 2;
    for (int i = 0; i < CountOf(list); ++i) {
        const TGeoPointGNSS& point = list.PointList[static_cast<std::size_t>(i)];
        TGeoTable& target = i <= half - 1 ? early : late;
        target.AddPoint(point.name + controlSuffix, "", point.x, point.y, point.h);
    }
}

} // namespace

std::unique_ptr<TGeoTable> NewMemoryTable() {
    auto table = std::make_unique<TGeoTable>();
    table->SetGeoTableType(TGeoTableType::gttMemory);
    table->SetActive(true);
    return table;
}

int CountOf(const TGeoTable& table) { return static_cast<int>(table.PointList.size()); }

// Fails in two ways: an IoError for a list that cannot be read, or a result marked false when the
// user has already been told why.
ListRead ReadList(const std::string& path, const ImportSetup& setup, int threads) {
    CheckListReadable(path);
    auto table = NewMemoryTable();
    // Memory running out while the list is read or its points are kept.
    const char* const noMemory = "brak pamięci na punkty tej listy";
    // False: the user has been told why (no usable library, too many points).
    bool imported = false;
    int error = 0;
    try {
        ImportSetup listSetup = setup;
        listSetup.Threads = static_cast<unsigned>(threads);
        PointListResult list = ImportPointList(path, listSetup);
        table->AddImportedPoints(std::move(list.Points), listSetup.Threads != 1);
        imported = list.Read;
        error = list.Error;
    } catch (const std::bad_alloc&) {
        ListUnreadable(path, noMemory);
    }
    // The error code counts only when the import ran; throwing here also drops the points read
    // before the error.
    if (imported && error != 0)
        ListUnreadable(path, error == ENOMEM ? noMemory : SystemErrorText(error));
    return {std::move(table), imported};
}

// No path counts as success with a null table, so callers must test the pointer as well as the
// flag.
ListRead ReadOptionalList(const std::string& path, const ImportSetup& setup, int threads) {
    return path.empty() ? ListRead{nullptr, true} : ReadList(path, setup, threads);
}

// Moves each detail point by +d and its copy by -d, so the mean of the two stays at the given
// position: x = 100.00 with d.x = 0.01 gives 100.01 and 99.99.
std::unique_ptr<TGeoTable> BuildCopyList(TRandom& rng, TGeoTable& detail, const std::string& suffix, int threads) {
    auto copy = NewMemoryTable();
    copy->PointList.reserve(detail.PointList.size());
    {
        // The reserve above keeps assign from reallocating, so the points land in the very block
        // named here.
        const TLargeBlock room(copy->PointList.data(), copy->PointList.capacity() * sizeof(TGeoPointGNSS), threads > 1);
        copy->PointList.assign(detail.PointList.begin(), detail.PointList.end());
    }
    for (std::size_t i = 0; i < detail.PointList.size(); ++i) {
        TGeoPointGNSS& point = detail.PointList[i];
        TGeoPointGNSS& second = copy->PointList[i];
        const PlaneOffset d = RandomOffset(rng, 0, 0, 0, kCopyRange);
        // The copy is worked out first, while the detail point still holds its given position.
        second.x = point.x - d.x;
        second.y = point.y - d.y;
        point.x = point.x + d.x;
        point.y = point.y + d.y;
        if (point.h != NoValue) {
            second.h = point.h - d.h;
            point.h = point.h + d.h;
        }
        second.name = FitPointText(second.name + suffix, PointNameCapacity);
    }
    return copy;
}

// The records carry the coordinates as given, so they are written before any point is moved.
void WriteControlPoints(TRandom& rng, TRawFile& file, TGeoTable& control, TGeoTable& early, TGeoTable& late,
                        const std::string& controlSuffix) {
    for (const TGeoPointGNSS& point : control.PointList)
        file.WriteRecord(StoredControlPointRecord(point.name, point.x, point.y, point.h));
    for (TGeoPointGNSS& point : control.PointList) {
        const PlaneOffset moved = RandomOffset(rng, point.x, point.y, point.h, kControlRange);
        point.x = moved.x;
        point.y = moved.y;
        // A missing height has to stay exactly NoValue, so the shifted one is dropped.
        if (point.h != NoValue)
            point.h = moved.h;
    }
    SplitEarlyLate(control, early, late, controlSuffix);
}

void WriteBenchmarks(TRandom& rng, TRawFile& file, TGeoTable& benchmarks, TGeoTable& early, TGeoTable& late,
                     const std::string& controlSuffix) {
    for (const TGeoPointGNSS& point : benchmarks.PointList)
        file.WriteRecord(StoredBenchmarkRecord(point.name, point.h));
    for (TGeoPointGNSS& point : benchmarks.PointList) {
        // A position given in whole metres is known only roughly.
        const bool rough = point.x == std::trunc(point.x) && point.y == std::trunc(point.y);
        // One decimal in either coordinate is enough for the narrower range. Only the plane shift
        // of this draw is used; its height part would grow with the range.
        const PlaneOffset moved =
            RandomOffset(rng, point.x, point.y, point.h, rough ? kBenchmarkRoughRange : kBenchmarkRange);
        point.x = moved.x;
        point.y = moved.y;
        // A second draw with its own small radius supplies the height, and its plane shift is
        // ignored. Each benchmark thus takes six draws, with or without a height.
        const PlaneOffset lifted = RandomOffset(rng, point.x, point.y, point.h, kBenchmarkHeightRange);
        if (point.h != NoValue)
            point.h = lifted.h;
    }
    // Comes last so that both halves receive the displaced points.
    SplitEarlyLate(benchmarks, early, late, controlSuffix);
}

} // namespace satrove
