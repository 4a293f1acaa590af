#include "generator/GenerateRawFile.h"

#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"
#include "generator/MillimetreNoise.h"
#include "generator/ObservationSimulator.h"
#include "generator/RecordStream.h"
#include "generator/SurveyDayLoop.h"
#include "generator/SurveyRangeError.h"
#include "geodesy/CoordinateSystems.h"
#include "geodesy/PlaneSystem.h"
#include "geodesy/TGeoid.h"
#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "platform/ShellFolders.h"
#include "platform/StandardStreams.h"
#include "points/ImportBridge.h"
#include "points/Numbers.h"
#include "points/TGeoTable.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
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

constexpr std::size_t kPointsListed = 10;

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

// Files the program itself lives on: the zone file in use, the
// point-exchange library, the running program and the files the caller
// names (its settings file, the installation's files), compared by identity.
bool CheckOutputNotInUse(const GenerationOptions& options) {
    const std::optional<FileIdentity> output = IdentityOf(options.RawFile);
    if (!output)
        return true; // a new file is none of them
    std::vector<FileInUse> used = {
        {"plik stref układów współrzędnych", ProjectionFilePath()},
        {"biblioteka wymiany punktów", LocateExchangeLibrary()},
        {"uruchomiony program", ExecutablePath()},
    };
    used.insert(used.end(), options.FilesInUse.begin(), options.FilesInUse.end());
    for (const FileInUse& file : used) {
        if (IdentityOf(file.Path) == output) {
            Messages().Error("Plik RAW " + Quoted(options.RawFile) + " jest plikiem, którego program używa (" +
                             file.Role + " " + Quoted(file.Path) + "). Wybierz inną nazwę pliku RAW.");
            return false;
        }
    }
    return true;
}

// A named list must be a readable regular file: anything else is an input
// error naming the file and the reason, before anything is written.
[[noreturn]] void ListUnreadable(const std::string& path, const std::string& reason) {
    throw IoError(path, "Nie można odczytać listy punktów (" + reason + ")");
}

void CheckListReadable(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    if (!fs::exists(status))
        ListUnreadable(path, SystemErrorText(ec && ec.value() != ENOENT ? ec.value() : ENOENT));
    if (fs::is_directory(status))
        ListUnreadable(path, SystemErrorText(EISDIR));
    if (!fs::is_regular_file(status))
        ListUnreadable(path, "to nie jest zwykły plik");
}

// A named list as read: `Imported` is false when the point-exchange library
// could not read it at all and has told the user why (no usable library,
// too many points); the list is then empty.
struct ListRead {
    std::unique_ptr<TGeoTable> Table;
    bool Imported = true;
};

// Reads a named list with the run's threads; a file the library could not
// read is an input error.
ListRead ReadList(const std::string& path, int threads) {
    CheckListReadable(path);
    auto table = NewMemoryTable();
    // Memory running out while the list is read or its points are kept.
    const char* const noMemory = "brak pamięci na punkty tej listy";
    // False: the user has been told why (no usable library, too many points).
    bool imported = false;
    try {
        ImportSetup setup;
        setup.Threads = static_cast<unsigned>(threads);
        imported = table->ImportFile(path, setup);
    } catch (const std::bad_alloc&) {
        ListUnreadable(path, noMemory);
    }
    if (imported)
        if (const int error = LastImportError(); error != 0)
            ListUnreadable(path, error == ENOMEM ? noMemory : SystemErrorText(error));
    return {std::move(table), imported};
}

ListRead ReadOptionalList(const std::string& path, int threads) {
    return path.empty() ? ListRead{nullptr, true} : ReadList(path, threads);
}

// A text that would break its record: a comma splits the field, a line
// break or another control character splits or garbles the line.
bool BreaksRecord(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ',' || c < 0x20 || c == 0x7F)
            return true;
        // U+0080..U+009F, the second set of control characters, in UTF-8.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// The text with its control characters made visible.
std::string Shown(const std::string& text) {
    std::string shown;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 15];
        } else
            shown += ch;
    }
    return Quoted(shown);
}

constexpr const char* kRecordBreakers =
    "przecinek albo znak sterujący (np. koniec wiersza), który rozbiłby rekord pliku RAW";

bool CheckText(const std::string& text, const std::string& what) {
    if (!BreaksRecord(text))
        return true;
    Messages().Error(what + " " + Shown(text) + " zawiera " + kRecordBreakers + ". Plik RAW nie został utworzony.");
    return false;
}

// The job name, taken from the RAW file's name, is written in Windows-1250:
// a letter the code page lacks becomes "?", and the user is told which.
void WarnOfLettersAnsiLacks(const std::string& jobName) {
    const std::vector<std::string> lacking = CharactersAnsiLacks(jobName);
    if (lacking.empty())
        return;
    std::string list;
    for (const std::string& c : lacking)
        list += (list.empty() ? "" : ", ") + Quoted(c);
    Messages().Warning("Nazwa zadania " + Quoted(jobName) +
                       " (z nazwy pliku RAW) zawiera znaki, których nie ma w kodowaniu Windows-1250: " + list +
                       ". W pliku RAW zapisano ją jako " + Quoted(AnsiToUtf8(Utf8ToAnsi(jobName))) + ".");
}

// The first ten offenders and their count, as one message.
class Offenders {
public:
    void Add(std::string text) {
        if (FItems.size() < kPointsListed)
            FItems.push_back(std::move(text));
        ++FCount;
    }
    bool Empty() const { return FCount == 0; }
    std::string List() const {
        std::string list;
        for (const std::string& item : FItems)
            list += "\n" + item;
        if (FCount > FItems.size())
            list += "\n… i " + std::to_string(FCount - FItems.size()) + " innych";
        return list;
    }
    std::size_t Count() const { return FCount; }

private:
    std::vector<std::string> FItems;
    std::size_t FCount = 0;
};

bool CheckPointTexts(const TGeoTable* table, const std::string& file, bool codes) {
    if (!table)
        return true;
    Offenders numbers, codeTexts;
    for (const TGeoPointGNSS& point : table->PointList) {
        if (BreaksRecord(point.name))
            numbers.Add(Shown(point.name));
        if (codes && BreaksRecord(point.code))
            codeTexts.Add(Quoted(point.name) + " (kod " + Shown(point.code) + ")");
    }
    for (const auto& [offenders, what] :
         {std::pair<const Offenders*, const char*>{&numbers, "Numery"}, {&codeTexts, "Kody"}}) {
        if (offenders->Empty())
            continue;
        Messages().Error(std::string(what) + " punktów w pliku " + Quoted(file) + " zawierają " + kRecordBreakers +
                         " (liczba punktów: " + std::to_string(offenders->Count()) + "):" + offenders->List() +
                         "\nPopraw je; plik RAW nie został utworzony.");
        return false;
    }
    return true;
}

std::string PlaneText(double x, double y) { return "X " + FormatFixed(3, x) + ", Y " + FormatFixed(3, y); }

// Every point must lie in the zone recognised from the first one: a point
// of another zone would be converted with the wrong parameters.
bool CheckInsideZone(const ZoneBox& zone, const std::vector<std::pair<const TGeoTable*, std::string>>& lists) {
    Offenders outside;
    for (const auto& [table, file] : lists) {
        if (!table)
            continue;
        for (const TGeoPointGNSS& point : table->PointList)
            if (!zone.Contains(point.x, point.y))
                outside.Add(Quoted(point.name) + " z pliku " + Quoted(file) + ": " + PlaneText(point.x, point.y));
    }
    if (outside.Empty())
        return true;
    Messages().Error("Punkty leżą poza strefą " + Quoted(zone.Name) + " rozpoznaną po pierwszym punkcie (X od " +
                     FormatFixed(0, zone.XLower) + " do " + FormatFixed(0, zone.XUpper) + ", Y od " +
                     FormatFixed(0, zone.YLower) + " do " + FormatFixed(0, zone.YUpper) + " w pliku " +
                     Quoted(ProjectionFilePath()) + "; liczba punktów: " + std::to_string(outside.Count()) +
                     "):" + outside.List() +
                     "\nWszystkie punkty muszą leżeć w jednym układzie; plik RAW nie został utworzony.");
    return false;
}

// Latitude and longitude of a plane position as the occupations compute them.
void GeodeticOf(const PlaneSystem& system, double x, double y, double& b, double& l) {
    const GeodeticPosition position = system.Reverse(x, y);
    b = static_cast<double>(position.Latitude);
    l = static_cast<double>(position.Longitude);
}

// Whether the grid surely gives every point of the list what its run asks
// of it, judged from the edges of the points' bounding rectangle alone. The
// national systems are conformal projections: longitude and isometric
// latitude are harmonic functions of the plane coordinates, and latitude
// grows with isometric latitude, so over a rectangle both take their
// extremes on its edges. The edges are sampled densely; the box of latitudes
// and longitudes the samples span, widened by a margin that covers the
// bending between samples many times over and the farthest a position of
// the run may lie from its point, must then be covered by the grid: inside
// it, and away from nodes without a value (answered in constant time).
// False means only "not shown this way": each point is then checked.
bool SurelyInsideGrid(const PlaneSystem& system, const std::vector<TGeoPointGNSS>& points, const TGeoid& geoid,
                      double reach) {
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
    double bLow = std::numeric_limits<double>::infinity(), bHigh = -bLow, lLow = bLow, lHigh = -bLow;
    auto take = [&](double x, double y) {
        double b = 0, l = 0;
        GeodeticOf(system, x, y, b, l);
        bLow = std::min(bLow, b);
        bHigh = std::max(bHigh, b);
        lLow = std::min(lLow, l);
        lHigh = std::max(lHigh, l);
    };
    for (int k = 0; k <= samples; ++k) {
        const double t = static_cast<double>(k) / samples;
        const double x = k == samples ? x1 : x0 + (x1 - x0) * t;
        const double y = k == samples ? y1 : y0 + (y1 - y0) * t;
        take(x, y0);
        take(x, y1);
        take(x0, y);
        take(x1, y);
    }
    if (!std::isfinite(bLow) || !std::isfinite(bHigh) || !std::isfinite(lLow) || !std::isfinite(lHigh))
        return false;
    // A straight line in the plane bends away from a parallel or meridian by
    // about s^2 / (8 R) between samples s apart; the margin allows a metre
    // plus fifty times that, and the reach, at 2e-5 degrees per metre (more
    // than a metre of latitude or of longitude anywhere in the country).
    const double margin = (1.0 + reach + spacing * spacing / 1e6) * 2e-5;
    return geoid.CoverageOf(bLow - margin, lLow - margin, bHigh + margin, lHigh + margin) == TGeoid::Coverage::Covered;
}

// One list of points and how far from each point its run may use the grid
// beyond the base station's reach: the displacement of control points and
// benchmarks before they are occupied.
struct GridCheckList {
    const TGeoTable* Table;
    std::string File;
    double Displacement;
};

// Every grid node a run can use: each point's own interpolation, the
// positions of a double measurement and the base positions that can be
// drawn around it (only a point with a height asks the grid at its base).
bool CheckGridCovers(const PlaneSystem& system, const std::vector<GridCheckList>& lists, const TGeoid& geoid,
                     const std::string& gridFileName) {
    constexpr double kMetresPerDegreeLatitude = 110000.0;  // less than anywhere on the ellipsoid
    constexpr double kMetresPerDegreeLongitude = 111000.0; // at the equator, times cos B
    Offenders offenders;
    for (const GridCheckList& list : lists) {
        if (!list.Table)
            continue;
        const auto& points = list.Table->PointList;
        const double widestReach = list.Displacement + BaseRadius + DoubleMeasurementRadius;
        if (SurelyInsideGrid(system, points, geoid, widestReach))
            continue;
        for (const TGeoPointGNSS& point : points) {
            double b = 0, l = 0;
            GeodeticOf(system, point.x, point.y, b, l);
            const double reach = list.Displacement + DoubleMeasurementRadius + (point.h != NoValue ? BaseRadius : 0.0);
            // The plane's scale differs from the ground's by far less than the 2 % added.
            const double db = reach * 1.02 / kMetresPerDegreeLatitude;
            const double cosB = std::cos(std::clamp(std::abs(b) + db, 0.0, 89.0) * std::numbers::pi / 180);
            const double dl = reach * 1.02 / (kMetresPerDegreeLongitude * cosB);
            const TGeoid::Coverage coverage = geoid.CoverageOf(b - db, l - dl, b + db, l + dl);
            if (coverage == TGeoid::Coverage::Covered)
                continue;
            offenders.Add(Quoted(point.name) + " z pliku " + Quoted(list.File) + " (B " + FormatFixed(6, b) + "°, L " +
                          FormatFixed(6, l) + "°): " +
                          (coverage == TGeoid::Coverage::Outside && !geoid.Contains(b, l) ? "leży poza zasięgiem siatki"
                           : coverage == TGeoid::Coverage::Outside
                               ? "leży przy brzegu siatki; baza może wypaść poza jej zasięgiem"
                               : "leży w obszarze siatki bez wartości (N) lub przy nim"));
        }
    }
    if (offenders.Empty())
        return true;
    Messages().Error("Siatka geoidy " + Quoted(gridFileName) +
                     " nie daje wysokości dla punktów (liczba punktów: " + std::to_string(offenders.Count()) +
                     "; siatka obejmuje B " + FormatFixed(6, geoid.Bmin) + "°–" + FormatFixed(6, geoid.Bmax) + "°, L " +
                     FormatFixed(6, geoid.Lmin) + "°–" + FormatFixed(6, geoid.Lmax) + "°):" + offenders.List() +
                     "\nWybierz inną siatkę geoidy; plik RAW nie został utworzony.");
    return false;
}

// A number as the user would write it: three decimals, or the shortest
// general form for a number too large for them to help.
std::string ShownNumber(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    if (std::fabs(value) < 1e15)
        return FormatFixed(3, value);
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

bool CheckMetres(double value, MetreRange range, const std::string& what) {
    if (range.Contains(value))
        return true;
    Messages().Error(what + ": wartość " + ShownNumber(value) + " m jest poza dopuszczalnym zakresem " +
                     FormatFixed(0, range.Min) + ".." + FormatFixed(0, range.Max) +
                     " m. Plik RAW nie został utworzony.");
    return false;
}

bool CheckWhole(int value, OptionRange range, const std::string& what) {
    if (range.Contains(value))
        return true;
    Messages().Error(what + ": wartość " + std::to_string(value) + " jest poza dopuszczalnym zakresem " +
                     std::to_string(range.Min) + ".." + std::to_string(range.Max) + ". Plik RAW nie został utworzony.");
    return false;
}

std::string RawDateWindowText() {
    return "plik RAW zapisuje rok dwiema cyframi i mieści tylko daty od " + FormatIsoDate(FirstRawDate()) + " do " +
           FormatIsoDate(LastRawDate());
}

// The first working day of a schedule starting on `startDate`: the day
// itself, or the Monday after a weekend that is not worked.
double FirstWorkingDay(double startDate, const GenerationOptions& options) {
    double day = DateOf(startDate);
    if (!options.WorkSaturdays && DayOfWeek(day) == Saturday)
        day += 1;
    if (!options.WorkSundays && DayOfWeek(day) == Sunday)
        day += 1;
    return day;
}

// Whether a second measurement will be made: then its number needs a suffix.
bool MeasuresTwice(const GenerationOptions& options) {
    return options.DoubleMeasurement || (options.DoubleMeasurementControl &&
                                         (!options.ControlPointsFile.empty() || !options.BenchmarksFile.empty()));
}

// Every number of the settings within its range, a first day the file can
// hold and a suffix that tells the two measurements apart; checked before
// anything is read.
bool CheckSettings(const GenerationOptions& options) {
    if (!CheckWhole(options.EpochCount, EpochCountRange, "Liczba epok") ||
        !CheckWhole(options.ControlEpochCount, EpochCountRange, "Liczba epok punktów osnowy") ||
        !CheckWhole(options.StartHour, StartHourRange, "Minimalna godzina rozpoczęcia pomiaru") ||
        !CheckWhole(options.EndHour, EndHourRange, "Maksymalna godzina zakończenia pomiaru") ||
        (options.Threads != 0 && !CheckWhole(options.Threads, ThreadCountRange, "Liczba wątków")) ||
        !CheckMetres(options.AntennaHeight, AntennaHeightRange, "Wysokość anteny") ||
        !CheckMetres(options.SecondAntennaHeight, AntennaHeightRange, "Dodatkowa wysokość anteny") ||
        !CheckMetres(options.AntennaOffset, AntennaOffsetRange, "Ofset anteny"))
        return false;
    if (!std::isfinite(options.StartDate) || !InRawDateWindow(options.StartDate) ||
        !InRawDateWindow(FirstWorkingDay(options.StartDate, options))) {
        const std::string shown = std::isfinite(options.StartDate) && std::fabs(options.StartDate) < 4e6
                                      ? FormatIsoDate(FirstWorkingDay(options.StartDate, options))
                                      : ShownNumber(options.StartDate);
        Messages().Error("Pierwszy dzień pomiaru " + shown + " leży poza datami pliku RAW: " + RawDateWindowText() +
                         ". Wybierz inną datę rozpoczęcia pomiaru; plik RAW nie został utworzony.");
        return false;
    }
    if (MeasuresTwice(options) && options.SecondMeasurementSuffix.empty()) {
        Messages().Error("Przyrostek numeru dla drugiego pomiaru jest pusty: dwóch pomiarów punktu nie dałoby się "
                         "odróżnić. Podaj przyrostek; plik RAW nie został utworzony.");
        return false;
    }
    return true;
}

// The second series: the detail points mirrored about their position, the
// detail list moved by the same amount the other way.
std::unique_ptr<TGeoTable> BuildCopyList(TRandom& rng, TGeoTable& detail, const std::string& suffix, int threads) {
    auto copy = NewMemoryTable();
    copy->PointList.reserve(detail.PointList.size());
    {
        const TLargeBlock room(copy->PointList.data(), copy->PointList.capacity() * sizeof(TGeoPointGNSS), threads > 1);
        copy->PointList.assign(detail.PointList.begin(), detail.PointList.end());
    }
    for (std::size_t i = 0; i < detail.PointList.size(); ++i) {
        TGeoPointGNSS& point = detail.PointList[i];
        TGeoPointGNSS& second = copy->PointList[i];
        const PlaneOffset d = RandomOffset(rng, 0, 0, 0, kCopyRange);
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

void WriteControlPoints(TRandom& rng, TRawFile& file, TGeoTable& control, TGeoTable& early, TGeoTable& late,
                        const std::string& controlSuffix) {
    for (const TGeoPointGNSS& point : control.PointList)
        file.WriteRecord(StoredControlPointRecord(point.name, point.x, point.y, point.h));
    for (TGeoPointGNSS& point : control.PointList) {
        const PlaneOffset moved = RandomOffset(rng, point.x, point.y, point.h, kControlRange);
        point.x = moved.x;
        point.y = moved.y;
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
        const PlaneOffset moved =
            RandomOffset(rng, point.x, point.y, point.h, rough ? kBenchmarkRoughRange : kBenchmarkRange);
        point.x = moved.x;
        point.y = moved.y;
        const PlaneOffset lifted = RandomOffset(rng, point.x, point.y, point.h, kBenchmarkHeightRange);
        if (point.h != NoValue)
            point.h = lifted.h;
    }
    SplitEarlyLate(benchmarks, early, late, controlSuffix);
}

void SetUpPause(SurveyState& state, std::uint32_t range, double least) {
    const std::uint32_t r = state.Rng->Random(range);
    state.Clock = state.Clock + (r + least) / SecondsPerDay;
    state.NewBase = true;
}

} // namespace

bool GenerateRawFile(const GenerationOptions& options, SurveyTally* tally) {
    return GenerateRawFile(options, GenerationContext{ProgramRandom(), Messages()}, tally);
}

bool GenerateRawFile(const GenerationOptions& options, const GenerationContext& context, SurveyTally* tally) {
    // What the run and the layers below it tell the user goes to the run's
    // sink, on this thread only.
    const ScopedMessages messages(context.Messages);
    TRandom& rng = context.Rng;
    const std::string gridPath = GeoidGridPath(options.GridFolder, options.GridName, options.GridExtension);
    if (!CheckOutputPath(options, gridPath))
        return false;
    if (!CheckSettings(options))
        return false;

    if (options.DetailPointsFile.empty()) {
        Messages().Error("Nie wybrano pliku z pikietami.");
        return false;
    }
    // One thread does every part of the run itself; with more, the lists
    // are read, the grid is read, the index is built and the records are
    // converted and formatted by several at once.
    const int threads = options.Threads < 1 ? DefaultThreadCount() : options.Threads;
    // With more than one thread the geoid grid is read while the point lists
    // are; a failure to read it is raised where the grid is first needed,
    // as when it is read there.
    std::future<TGeoid> gridRead;
    if (threads > 1) {
        try {
            gridRead = std::async(std::launch::async, [gridPath] { return TGeoid(gridPath); });
        } catch (const std::system_error&) {
        }
    }
    ListRead detailRead = ReadList(options.DetailPointsFile, threads);
    // The library has said why it could not read the list; nothing is to
    // be added to that.
    if (!detailRead.Imported)
        throw ReportedStop("the point-exchange library could not read the detail points");
    std::unique_ptr<TGeoTable> detail = std::move(detailRead.Table);
    if (CountOf(*detail) == 0) {
        Messages().Error("Brak punktów w pliku z pikietami");
        return false;
    }

    // The zone is recognised, and every point checked against it, with the
    // coordinates as listed: the millimetre noise is added after that, so a
    // point on a zone's edge is taken or refused whatever the draws.
    const TGeoPointGNSS& first = detail->PointList.front();
    const std::optional<ZoneBox> zone = FindCoordinateZone(first.x, first.y);
    // The messages name the zone file read, since a user's own copy shadows
    // the installed one.
    const std::string zoneFile = ProjectionFilePath();
    if (!zone) {
        std::string text = "Nie rozpoznano układu współrzędnych: punkt " + Quoted(first.name) + " (" +
                           PlaneText(first.x, first.y) + ")";
        if (!zoneFile.empty())
            text += " nie leży w żadnej strefie pliku " + Quoted(zoneFile);
        Messages().Error(text + "\nX to współrzędna północna, Y wschodnia: sprawdź, czy kolumny nie są zamienione.");
        return false;
    }
    // A zone the catalogue does not know would convert every point into
    // nonsense; refuse instead.
    const std::optional<PlaneSystem> system = CatalogueSystem(zone->Name);
    if (!system) {
        Messages().Error("Nie rozpoznano układu współrzędnych: układ " + Quoted(zone->Name) + " z pliku " +
                         Quoted(zoneFile) + " nie jest obsługiwany");
        return false;
    }
    if (!CheckOutputNotInUse(options))
        return false;

    // The control points and benchmarks are read before the RAW file exists,
    // so that every check below can refuse without touching the output.
    ListRead controlRead = ReadOptionalList(options.ControlPointsFile, threads);
    ListRead benchmarksRead = ReadOptionalList(options.BenchmarksFile, threads);
    std::unique_ptr<TGeoTable> control = std::move(controlRead.Table);
    std::unique_ptr<TGeoTable> benchmarks = std::move(benchmarksRead.Table);
    if (!CheckInsideZone(*zone, {{detail.get(), options.DetailPointsFile},
                                 {control.get(), options.ControlPointsFile},
                                 {benchmarks.get(), options.BenchmarksFile}}))
        return false;
    const std::string jobName = FileNameWithoutExt(options.RawFile);
    if (!CheckPointTexts(detail.get(), options.DetailPointsFile, true) ||
        !CheckPointTexts(control.get(), options.ControlPointsFile, false) ||
        !CheckPointTexts(benchmarks.get(), options.BenchmarksFile, false) ||
        !CheckText(options.SecondMeasurementSuffix, "Przyrostek drugiego pomiaru") ||
        !CheckText(options.ControlSuffix, "Przyrostek punktów osnowy") || !CheckText(jobName, "Nazwa pliku RAW") ||
        !CheckText(options.GridName, "Nazwa siatki geoidy"))
        return false;
    WarnOfLettersAnsiLacks(jobName);
    AddMillimetreNoiseToTable(rng, *detail);

    std::unique_ptr<TGeoTable> copy;
    if (options.DoubleMeasurement && !options.DoubleMeasurementPairs)
        copy = BuildCopyList(rng, *detail, options.SecondMeasurementSuffix, threads);

    const TGeoid geoid = gridRead.valid() ? gridRead.get() : TGeoid(gridPath);
    const std::string gridFileName = options.GridName + ".gsf";
    if (!CheckGridCovers(*system,
                         {{detail.get(), options.DetailPointsFile, 0.0},
                          {copy.get(), options.DetailPointsFile, 0.0},
                          {control.get(), options.ControlPointsFile, kControlRange},
                          {benchmarks.get(), options.BenchmarksFile, kBenchmarkRoughRange}},
                         geoid, gridFileName))
        return false;

    // What the user should know about a run that goes on, said before the
    // output is opened. A list the library could not read has been
    // reported by the library itself.
    if (control && controlRead.Imported && CountOf(*control) == 0)
        Messages().Warning("Brak punktów w pliku z osnową " + Quoted(options.ControlPointsFile) +
                           "; pomiar bez punktów osnowy.");
    if (benchmarks && benchmarksRead.Imported && CountOf(*benchmarks) == 0)
        Messages().Warning("Brak punktów w pliku z reperami " + Quoted(options.BenchmarksFile) +
                           "; pomiar bez reperów.");
    if (options.StartHour >= options.EndHour)
        Messages().Warning("Minimalna godzina rozpoczęcia pomiaru (" + std::to_string(options.StartHour) +
                           ") nie jest wcześniejsza niż maksymalna godzina zakończenia (" +
                           std::to_string(options.EndHour) + "): każdy dzień pracy obejmie tylko jeden punkt.");

    TRawFile file(options.RawFile);
    SurveyState state;
    state.CurrentAntennaHeight = options.AntennaHeight;
    state.AntennaHeight = options.AntennaHeight;
    state.WrittenAntennaHeight = 0.0;
    state.Day = DateOf(options.StartDate) - 1;
    state.Rng = &rng;

    try {
        file.WriteRecord(JobRecord(jobName, DateOf(options.StartDate)));
        file.WriteRecord(CoordinateSystemRecord(zone->Name));
        if (options.AntennaOffset > 0)
            file.WriteRecord(EquipmentRecord(options.AntennaOffset));
        file.WriteRecord(GeoidRecord(gridFileName));

        auto early = NewMemoryTable();
        auto late = NewMemoryTable();
        if (control) {
            if (CountOf(*control) > 0)
                WriteControlPoints(rng, file, *control, *early, *late, options.ControlSuffix);
            control.reset();
        }
        if (benchmarks) {
            if (CountOf(*benchmarks) > 0)
                WriteBenchmarks(rng, file, *benchmarks, *early, *late, options.ControlSuffix);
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
        settings.Threads = threads;

        TRecordStream records(file, *system, geoid, threads);
        state.Records = &records;

        if (CountOf(*early) > 0) {
            SurveyPointList(state, *early, 0, settings, options.ControlEpochCount, options.DoubleMeasurementControl,
                            options.SecondMeasurementSuffix);
            AddTravelTime(rng, detail->PointList.front(), state.LastPoint, state.Clock, state.NewBase,
                          options.EpochCount);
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
            AddTravelTime(rng, late->PointList.front(), state.LastPoint, state.Clock, state.NewBase,
                          options.EpochCount);
            SetUpPause(state, 180, 240);
            SurveyPointList(state, *late, 0, settings, options.ControlEpochCount, options.DoubleMeasurementControl,
                            options.SecondMeasurementSuffix);
        }
        if (records.Discarding()) {
            // The schedule ran past the last date the file can hold; its
            // records were not written and the file is dropped.
            state.Records = nullptr;
            Messages().Error("Harmonogram pomiaru sięga dnia " + FormatIsoDate(state.Day) + ", a " +
                             RawDateWindowText() +
                             ". Wybierz wcześniejszą datę rozpoczęcia pomiaru albo mniej "
                             "punktów; plik RAW " +
                             Quoted(options.RawFile) + " nie został utworzony ani zmieniony.");
            return false;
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

namespace {

std::string Stamp(double dateTime) { return FormatIsoDate(dateTime) + " " + RawTime(dateTime); }

std::string FileNameOf(const std::string& path) {
    const std::u8string name = PathOf(path).filename().u8string();
    return std::string(name.begin(), name.end());
}

} // namespace

std::string PolishCount(long long n, const char* one, const char* few, const char* many) {
    const long long units = n % 10;
    const long long tens = n % 100;
    const char* noun = n == 1 ? one : (units >= 2 && units <= 4 && !(tens >= 12 && tens <= 14)) ? few : many;
    return std::to_string(n) + " " + noun;
}

std::string RunSummary(const GenerationOptions& options, const SurveyTally& tally, std::uint32_t seed) {
    return options.RawFile + ": pomierzono " + PolishCount(tally.OccupiedPoints, "punkt", "punkty", "punktów") + ", " +
           PolishCount(tally.WorkingDays, "dzień pomiarowy", "dni pomiarowe", "dni pomiarowych") + ", " +
           PolishCount(tally.Bases, "baza", "bazy", "baz") + ", pierwszy pomiar " + Stamp(tally.FirstTime) +
           ", ostatni " + Stamp(tally.LastTime) + ", siatka " +
           FileNameOf(GeoidGridPath(options.GridFolder, options.GridName, options.GridExtension)) + ", ziarno " +
           std::to_string(seed);
}

} // namespace satrove
