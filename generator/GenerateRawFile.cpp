#include "generator/GenerateRawFile.h"

#include "generator/DateTime.h"
#include "generator/MillimetreNoise.h"
#include "generator/ObservationSimulator.h"
#include "generator/RawRecords.h"
#include "generator/RecordStream.h"
#include "generator/SurveyDayLoop.h"
#include "generator/SurveyRangeError.h"
#include "geodesy/CoordinateSystems.h"
#include "geodesy/PlaneToGeodetic.h"
#include "geodesy/TGeoid.h"
#include "platform/IoError.h"
#include "platform/Memory.h"
#include "platform/Random.h"
#include "points/Numbers.h"
#include "points/TGeoTable.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace satrove {
namespace {

namespace fs = std::filesystem;

constexpr double kControlRange = 0.1;
constexpr double kBenchmarkRoughRange = 2.0;
constexpr double kBenchmarkRange = 0.3;
constexpr double kBenchmarkHeightRange = 0.08;
constexpr double kCopyRange = 0.026;
constexpr std::size_t kNamesListed = 5;

fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(PathOf(path), ec);
}

// The same file, links and hard links resolved.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    const bool same = fs::equivalent(PathOf(a), PathOf(b), ec);
    return !ec && same;
}

std::string Quoted(const std::string& text) { return "„" + text + "”"; }

std::unique_ptr<TGeoTable> NewMemoryTable() {
    auto table = std::make_unique<TGeoTable>();
    table->SetGeoTableType(TGeoTableType::gttMemory);
    table->SetActive(true);
    return table;
}

int CountOf(const TGeoTable& table) { return static_cast<int>(table.PointList.size()); }

bool CheckOutputPath(const GenerationOptions& options, const std::string& gridPath) {
    if (options.RawFile.empty()) {
        Messages().Error("Nie podano nazwy pliku RAW.");
        return false;
    }
    for (const std::string* input :
         {&options.DetailPointsFile, &options.ControlPointsFile, &options.BenchmarksFile, &gridPath}) {
        if (SameFile(options.RawFile, *input)) {
            Messages().Error("Plik RAW " + Quoted(options.RawFile) + " jest tym samym plikiem co plik wejściowy " +
                             Quoted(*input) + ". Wybierz inną nazwę pliku RAW, aby nie nadpisać danych.");
            return false;
        }
    }
    return true;
}

// A comma would split a field of its record and corrupt the file.
bool CheckNoComma(const std::string& text, const std::string& what) {
    if (text.find(',') == std::string::npos)
        return true;
    Messages().Error(what + " " + Quoted(text) +
                     " zawiera przecinek, który rozdzieliłby pole rekordu pliku RAW. Plik RAW nie został utworzony.");
    return false;
}

bool CheckNumbers(const TGeoTable* table, const std::string& file) {
    if (!table)
        return true;
    std::vector<std::string> bad;
    for (const TGeoPointGNSS& point : table->PointList)
        if (point.name.find(',') != std::string::npos)
            bad.push_back(point.name);
    if (bad.empty())
        return true;
    std::string list;
    for (std::size_t i = 0; i < bad.size() && i < kNamesListed; ++i) {
        if (i > 0)
            list += ' ';
        list += Quoted(bad[i]);
    }
    if (bad.size() > kNamesListed)
        list += " i " + std::to_string(bad.size() - kNamesListed) + " innych";
    Messages().Error("Numery punktów w pliku " + Quoted(file) +
                     " zawierają przecinek, który rozdzieliłby pole rekordu pliku RAW: " + list +
                     ". Popraw numery punktów; plik RAW nie został utworzony.");
    return false;
}

// Latitude and longitude of a plane position as the occupations compute them.
void GeodeticOf(double x, double y, double& b, double& l) {
    Extended lat = 0, lon = 0;
    PlaneToGeodetic(x, y, lat, lon);
    b = static_cast<double>(lat);
    l = static_cast<double>(lon);
}

// Whether every point of the list surely lies inside the grid, judged from
// the edges of the points' bounding rectangle alone. The national systems
// are conformal projections: longitude and isometric latitude are harmonic
// functions of the plane coordinates, and latitude grows with isometric
// latitude, so over a rectangle both take their extremes on its edges. The
// edges are sampled densely and the samples must keep a margin from the
// grid's border that covers the bending between samples many times over.
// False means only "not shown this way": each point is then checked.
bool SurelyInsideGrid(const std::vector<TGeoPointGNSS>& points, const TGeoid& geoid) {
    constexpr double kSampleSpacing = 25.0; // metres
    constexpr int kMaxSamplesPerEdge = 4096;
    if (points.empty() || geoid.Empty())
        return false;
    double x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
    for (const TGeoPointGNSS& point : points) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            return false;
        x0 = std::min(x0, point.x);
        x1 = std::max(x1, point.x);
        y0 = std::min(y0, point.y);
        y1 = std::max(y1, point.y);
    }
    const double longest = std::max(x1 - x0, y1 - y0);
    const int samples =
        static_cast<int>(std::clamp(std::ceil(longest / kSampleSpacing), 1.0, 1.0 * kMaxSamplesPerEdge));
    // Checking the rectangle's edges costs four conversions per sample;
    // only worth it when the points are many more.
    if (points.size() < static_cast<std::size_t>(samples) * 16)
        return false;
    const double spacing = longest / samples;
    // A straight line in the plane bends away from a parallel or meridian by
    // about s^2 / (8 R) between samples s apart; the margin allows a metre
    // plus fifty times that, at 2e-5 degrees per metre (more than a metre of
    // latitude or of longitude anywhere in the country).
    const double margin = (1.0 + spacing * spacing / 1e6) * 2e-5;
    const double bmin = geoid.Bmin + margin, bmax = geoid.Bmax - margin;
    const double lmin = geoid.Lmin + margin, lmax = geoid.Lmax - margin;
    auto inside = [&](double x, double y) {
        double b = 0, l = 0;
        GeodeticOf(x, y, b, l);
        return b >= bmin && b <= bmax && l >= lmin && l <= lmax;
    };
    for (int k = 0; k <= samples; ++k) {
        const double t = static_cast<double>(k) / samples;
        const double x = k == samples ? x1 : x0 + (x1 - x0) * t;
        const double y = k == samples ? y1 : y0 + (y1 - y0) * t;
        if (!inside(x, y0) || !inside(x, y1) || !inside(x0, y) || !inside(x1, y))
            return false;
    }
    return true;
}

bool CheckInsideGrid(const TGeoTable* table, const std::string& file, const TGeoid& geoid,
                     const std::string& gridName) {
    if (!table || SurelyInsideGrid(table->PointList, geoid))
        return true;
    for (const TGeoPointGNSS& point : table->PointList) {
        double b = 0, l = 0;
        GeodeticOf(point.x, point.y, b, l);
        if (geoid.Contains(b, l))
            continue;
        Messages().Error("Punkt " + Quoted(point.name) + " z pliku " + Quoted(file) +
                         " leży poza zasięgiem siatki geoidy " + Quoted(gridName) + " (B " + FormatFixed(6, b) +
                         "°, L " + FormatFixed(6, l) + "°; siatka obejmuje B " + FormatFixed(6, geoid.Bmin) + "°–" +
                         FormatFixed(6, geoid.Bmax) + "°, L " + FormatFixed(6, geoid.Lmin) + "°–" +
                         FormatFixed(6, geoid.Lmax) + "°). Plik RAW nie został utworzony.");
        return false;
    }
    return true;
}

std::unique_ptr<TGeoTable> ReadOptionalList(const std::string& path) {
    if (!FileExists(path))
        return nullptr;
    auto table = NewMemoryTable();
    table->ImportFile(path);
    return table;
}

// The second series: the detail points mirrored about their position, the
// detail list moved by the same amount the other way.
std::unique_ptr<TGeoTable> BuildCopyList(TGeoTable& detail, const std::string& suffix) {
    auto copy = NewMemoryTable();
    copy->PointList.reserve(detail.PointList.size());
    AdviseLargePages(copy->PointList.data(), copy->PointList.capacity() * sizeof(TGeoPointGNSS));
    copy->PointList.assign(detail.PointList.begin(), detail.PointList.end());
    for (std::size_t i = 0; i < detail.PointList.size(); ++i) {
        TGeoPointGNSS& point = detail.PointList[i];
        TGeoPointGNSS& second = copy->PointList[i];
        const PlaneOffset d = RandomOffset(0, 0, 0, kCopyRange);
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

// The first n div 2 points go to the early list, the rest to the late list.
void SplitEarlyLate(const TGeoTable& list, TGeoTable& early, TGeoTable& late, const std::string& controlSuffix) {
    const int half = CountOf(list) / 2;
    for (int i = 0; i < CountOf(list); ++i) {
        const TGeoPointGNSS& point = list.PointList[static_cast<std::size_t>(i)];
        TGeoTable& target = i <= half - 1 ? early : late;
        target.AddPoint(point.name + controlSuffix, "", point.x, point.y, point.h);
    }
}

void WriteControlPoints(TRawFile& file, TGeoTable& control, TGeoTable& early, TGeoTable& late,
                        const std::string& controlSuffix) {
    for (const TGeoPointGNSS& point : control.PointList)
        file.WriteRecord(StoredControlPointRecord(point.name, point.x, point.y, point.h));
    for (TGeoPointGNSS& point : control.PointList) {
        const PlaneOffset moved = RandomOffset(point.x, point.y, point.h, kControlRange);
        point.x = moved.x;
        point.y = moved.y;
        if (point.h != NoValue)
            point.h = moved.h;
    }
    SplitEarlyLate(control, early, late, controlSuffix);
}

void WriteBenchmarks(TRawFile& file, TGeoTable& benchmarks, TGeoTable& early, TGeoTable& late,
                     const std::string& controlSuffix) {
    for (const TGeoPointGNSS& point : benchmarks.PointList)
        file.WriteRecord(StoredBenchmarkRecord(point.name, point.h));
    for (TGeoPointGNSS& point : benchmarks.PointList) {
        // A position given in whole metres is known only roughly.
        const bool rough = point.x == std::trunc(point.x) && point.y == std::trunc(point.y);
        const PlaneOffset moved =
            RandomOffset(point.x, point.y, point.h, rough ? kBenchmarkRoughRange : kBenchmarkRange);
        point.x = moved.x;
        point.y = moved.y;
        const PlaneOffset lifted = RandomOffset(point.x, point.y, point.h, kBenchmarkHeightRange);
        if (point.h != NoValue)
            point.h = lifted.h;
    }
    SplitEarlyLate(benchmarks, early, late, controlSuffix);
}

void SetUpPause(SurveyState& state, std::uint32_t range, double least) {
    const std::uint32_t r = Random(range);
    state.Clock = state.Clock + (r + least) / SecondsPerDay;
    state.NewBase = true;
}

} // namespace

bool GenerateRawFile(const GenerationOptions& options, SurveyTally* tally) {
    const std::string gridPath = options.GridFolder + options.GridName + ".gsf";
    if (!CheckOutputPath(options, gridPath))
        return false;

    auto detail = NewMemoryTable();
    detail->ImportFile(options.DetailPointsFile);
    if (CountOf(*detail) == 0) {
        Messages().Error("Brak punktów w pliku z pikietami");
        return false;
    }
    AddMillimetreNoiseToTable(*detail);

    const TGeoPointGNSS& first = detail->PointList.front();
    const std::string zone = FindCoordinateSystem(first.x, first.y);
    // The messages name the zone file read, since a user's own copy shadows
    // the installed one.
    const std::string zoneFile = ProjectionFilePath();
    if (zone.empty()) {
        std::string text = "Nie rozpoznano układu współrzędnych";
        if (!zoneFile.empty())
            text += ": punkt " + Quoted(first.name) + " (X " + FormatFixed(3, first.x) + ", Y " +
                    FormatFixed(3, first.y) + ") nie leży w żadnej strefie pliku " + Quoted(zoneFile);
        Messages().Error(text);
        return false;
    }
    // A zone the catalogue does not know would convert every point into
    // nonsense; refuse instead.
    if (!SelectCoordinateSystem(zone)) {
        Messages().Error("Nie rozpoznano układu współrzędnych: układ " + Quoted(zone) + " z pliku " +
                         Quoted(zoneFile) + " nie jest obsługiwany");
        return false;
    }

    // The control points and benchmarks are read before the RAW file exists,
    // so that every check below can refuse without leaving a file behind.
    std::unique_ptr<TGeoTable> control = ReadOptionalList(options.ControlPointsFile);
    std::unique_ptr<TGeoTable> benchmarks = ReadOptionalList(options.BenchmarksFile);
    const std::string jobName = FileNameWithoutExt(options.RawFile);
    if (!CheckNumbers(detail.get(), options.DetailPointsFile) ||
        !CheckNumbers(control.get(), options.ControlPointsFile) ||
        !CheckNumbers(benchmarks.get(), options.BenchmarksFile) ||
        !CheckNoComma(options.SecondMeasurementSuffix, "Przyrostek drugiego pomiaru") ||
        !CheckNoComma(options.ControlSuffix, "Przyrostek punktów osnowy") ||
        !CheckNoComma(jobName, "Nazwa pliku RAW") || !CheckNoComma(options.GridName, "Nazwa siatki geoidy"))
        return false;

    std::unique_ptr<TGeoTable> copy;
    if (options.DoubleMeasurement && !options.DoubleMeasurementPairs)
        copy = BuildCopyList(*detail, options.SecondMeasurementSuffix);

    const TGeoid geoid(gridPath);
    const std::string gridFileName = options.GridName + ".gsf";
    if (!CheckInsideGrid(detail.get(), options.DetailPointsFile, geoid, gridFileName) ||
        !CheckInsideGrid(copy.get(), options.DetailPointsFile, geoid, gridFileName) ||
        !CheckInsideGrid(control.get(), options.ControlPointsFile, geoid, gridFileName) ||
        !CheckInsideGrid(benchmarks.get(), options.BenchmarksFile, geoid, gridFileName))
        return false;

    TRawFile file(options.RawFile);
    SurveyState state;
    state.CurrentAntennaHeight = options.AntennaHeight;
    state.AntennaHeight = options.AntennaHeight;
    state.WrittenAntennaHeight = 0.0;
    state.Day = DateOf(options.StartDate) - 1;

    try {
        file.WriteRecord(JobRecord(jobName, DateOf(options.StartDate)));
        file.WriteRecord(CoordinateSystemRecord(zone));
        if (options.AntennaOffset > 0)
            file.WriteRecord(EquipmentRecord(options.AntennaOffset));
        file.WriteRecord(GeoidRecord(gridFileName));

        auto early = NewMemoryTable();
        auto late = NewMemoryTable();
        if (control) {
            if (CountOf(*control) == 0)
                Messages().Error("Brak punktów w pliku z osnową");
            else
                WriteControlPoints(file, *control, *early, *late, options.ControlSuffix);
            control.reset();
        }
        if (benchmarks) {
            if (CountOf(*benchmarks) > 0)
                WriteBenchmarks(file, *benchmarks, *early, *late, options.ControlSuffix);
            benchmarks.reset();
        }

        state.Day = DateOf(options.StartDate) - 1;
        SurveySettings settings;
        settings.AntennaOffset = options.AntennaOffset;
        settings.WorkSaturdays = options.WorkSaturdays;
        settings.WorkSundays = options.WorkSundays;
        settings.StartHour = options.StartHour;
        settings.EndHour = options.EndHour;
        settings.SecondAntennaHeight = options.SecondAntennaHeight;
        settings.AutoOrder = options.AutoOrder;
        settings.BreakfastBreak = options.BreakfastBreak;
        settings.LinearSearch = options.LinearSearch;

        TRecordStream records(file, geoid, options.Threads);
        state.Records = &records;

        if (CountOf(*early) > 0) {
            SurveyPointList(state, *early, 0, settings, options.ControlEpochCount, options.DoubleMeasurementControl,
                            options.SecondMeasurementSuffix);
            AddTravelTime(detail->PointList.front(), state.LastPoint, state.Clock, state.NewBase, options.EpochCount);
            SetUpPause(state, 180, 240);
        }

        SurveyPointList(state, *detail, 0, settings, options.EpochCount,
                        options.DoubleMeasurement && options.DoubleMeasurementPairs, options.SecondMeasurementSuffix);

        if (copy) {
            // The second series starts at the copy nearest to the last point
            // occupied; finding it draws nothing, so the pass finds it after
            // the pause with the index it builds anyway.
            SetUpPause(state, 500, 1000);
            SurveyPointListFromNearest(state, *copy, settings, options.EpochCount, false, "");
            copy.reset();
        }

        if (CountOf(*late) > 0) {
            AddTravelTime(late->PointList.front(), state.LastPoint, state.Clock, state.NewBase, options.EpochCount);
            SetUpPause(state, 180, 240);
            SurveyPointList(state, *late, 0, settings, options.ControlEpochCount, options.DoubleMeasurementControl,
                            options.SecondMeasurementSuffix);
        }
        records.Finish();
        state.Records = nullptr;
        file.Close();
    } catch (const SurveyRangeError& e) {
        // The file is dropped unfinished: an existing output stays as it was.
        state.Records = nullptr;
        Messages().Error(std::string(e.what()) + " Generowanie przerwane; plik RAW " + Quoted(options.RawFile) +
                         " nie został utworzony ani zmieniony.");
        return false;
    }
    if (tally)
        *tally = state.Tally;
    return true;
}

} // namespace satrove
