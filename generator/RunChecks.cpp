#include "generator/RunChecks.h"

#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/ShellFolders.h"
#include "platform/StandardStreams.h"
#include "points/MessageTexts.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace satrove {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPointsListed = 10;

// The same file, links and hard links resolved.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    const bool same = fs::equivalent(PathOf(a), PathOf(b), ec);
    return !ec && same;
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

Refusal CheckMetres(double value, MetreRange range, const std::string& what) {
    if (range.Contains(value))
        return std::nullopt;
    return Fill(msg::MetresOutOfRange,
                {what, ShownNumber(value), FormatFixed(0, range.Min), FormatFixed(0, range.Max)});
}

Refusal CheckWhole(int value, OptionRange range, const std::string& what) {
    if (range.Contains(value))
        return std::nullopt;
    return Fill(msg::WholeOutOfRange,
                {what, std::to_string(value), std::to_string(range.Min), std::to_string(range.Max)});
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

Refusal CheckText(const std::string& text, const std::string& what) {
    if (!BreaksRecord(text))
        return std::nullopt;
    return Fill(msg::TextBreaksRecord, {what, Shown(text)});
}

Refusal CheckPointTexts(const TGeoTable* table, const std::string& file, bool codes) {
    if (!table)
        return std::nullopt;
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
        return Fill(msg::PointTextsBreakRecord,
                    {what, Quoted(file), std::to_string(offenders->Count()), offenders->List()});
    }
    return std::nullopt;
}

} // namespace

std::string Quoted(const std::string& text) { return "„" + text + "”"; }

std::string PlaneText(double x, double y) { return "X " + FormatFixed(3, x) + ", Y " + FormatFixed(3, y); }

void Offenders::Add(std::string text) {
    if (FItems.size() < kPointsListed)
        FItems.push_back(std::move(text));
    ++FCount;
}

std::string Offenders::List() const {
    std::string list;
    for (const std::string& item : FItems)
        list += "\n" + item;
    if (FCount > FItems.size())
        list += "\n… i " + std::to_string(FCount - FItems.size()) + " innych";
    return list;
}

Refusal CheckOutputPath(const GenerationOptions& options, const std::string& gridPath) {
    if (options.RawFile.empty()) {
        return Fill(msg::NoRawName);
    }
    for (const std::string* input :
         {&options.DetailPointsFile, &options.ControlPointsFile, &options.BenchmarksFile, &gridPath}) {
        if (SameFile(options.RawFile, *input)) {
            return Fill(msg::RawIsInput, {Quoted(options.RawFile), Quoted(*input)});
        }
    }
    return std::nullopt;
}

// Files the program itself lives on: the zone file in use, the
// point-exchange library, the running program and the files the caller
// names (its settings file, the installation's files), compared by identity.
Refusal CheckOutputNotInUse(const GenerationOptions& options, const std::string& zoneFile,
                            const std::string& exchangeLibrary) {
    const std::optional<FileIdentity> output = IdentityOf(options.RawFile);
    if (!output)
        return std::nullopt; // a new file is none of them
    std::vector<FileInUse> used = {
        {"plik stref układów współrzędnych", zoneFile},
        {"biblioteka wymiany punktów", exchangeLibrary},
        {"uruchomiony program", ExecutablePath()},
    };
    used.insert(used.end(), options.FilesInUse.begin(), options.FilesInUse.end());
    for (const FileInUse& file : used) {
        if (IdentityOf(file.Path) == output) {
            return Fill(msg::RawInUse, {Quoted(options.RawFile), file.Role, Quoted(file.Path)});
        }
    }
    return std::nullopt;
}

// Every number of the settings within its range, a first day the file can
// hold and a suffix that tells the two measurements apart; checked before
// anything is read.
Refusal CheckSettings(const GenerationOptions& options) {
    for (Refusal refusal :
         {CheckWhole(options.EpochCount, EpochCountRange, "Liczba epok"),
          CheckWhole(options.ControlEpochCount, EpochCountRange, "Liczba epok punktów osnowy"),
          CheckWhole(options.StartHour, StartHourRange, "Minimalna godzina rozpoczęcia pomiaru"),
          CheckWhole(options.EndHour, EndHourRange, "Maksymalna godzina zakończenia pomiaru"),
          options.Threads != 0 ? CheckWhole(options.Threads, ThreadCountRange, "Liczba wątków") : std::nullopt,
          CheckMetres(options.AntennaHeight, AntennaHeightRange, "Wysokość anteny"),
          CheckMetres(options.SecondAntennaHeight, AntennaHeightRange, "Dodatkowa wysokość anteny"),
          CheckMetres(options.AntennaOffset, AntennaOffsetRange, "Ofset anteny")})
        if (refusal)
            return refusal;
    if (!std::isfinite(options.StartDate) || !InRawDateWindow(options.StartDate) ||
        !InRawDateWindow(FirstWorkingDay(options.StartDate, options))) {
        const std::string shown = std::isfinite(options.StartDate) && std::fabs(options.StartDate) < 4e6
                                      ? FormatIsoDate(FirstWorkingDay(options.StartDate, options))
                                      : ShownNumber(options.StartDate);
        return Fill(msg::FirstDayOutside, {shown, FormatIsoDate(FirstRawDate()), FormatIsoDate(LastRawDate())});
    }
    if (!options.CoordinateSystem.empty() && !IsChoosableSystem(options.CoordinateSystem))
        return Fill(msg::UnknownSystem, {Quoted(options.CoordinateSystem), ChoosableSystemList()});
    if (MeasuresTwice(options) && options.SecondMeasurementSuffix.empty()) {
        return Fill(msg::EmptySecondSuffix);
    }
    return std::nullopt;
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
    Messages().Warning(Fill(msg::JobNameLetters, {Quoted(jobName), list, Quoted(AnsiToUtf8(Utf8ToAnsi(jobName)))}));
}

Refusal CheckRecordTexts(const GenerationOptions& options, const NamedList& detail, const NamedList& control,
                         const NamedList& benchmarks, const std::string& jobName) {
    for (Refusal refusal :
         {CheckPointTexts(detail.first, detail.second, true), CheckPointTexts(control.first, control.second, false),
          CheckPointTexts(benchmarks.first, benchmarks.second, false),
          CheckText(options.SecondMeasurementSuffix, "Przyrostek drugiego pomiaru"),
          CheckText(options.ControlSuffix, "Przyrostek punktów osnowy"), CheckText(jobName, "Nazwa pliku RAW"),
          CheckText(options.GridName, "Nazwa siatki geoidy")})
        if (refusal)
            return refusal;
    return std::nullopt;
}

std::string NoZoneText(const TGeoPointGNSS& first, const std::string& zoneFile) {
    const std::string x = FormatFixed(3, first.x);
    const std::string y = FormatFixed(3, first.y);
    // Without a zone file no point lies in a zone: the columns are not the
    // cause, and the search has said what is.
    if (zoneFile.empty())
        return Fill(msg::NoZoneWithoutFile, {Quoted(first.name), x, y});
    return Fill(msg::NoZone, {Quoted(first.name), x, y, Quoted(zoneFile)});
}

std::string UnsupportedZoneText(const std::string& zoneName, const std::string& zoneFile) {
    return Fill(msg::UnsupportedZone, {Quoted(zoneName), Quoted(zoneFile)});
}

// Every point must lie in the zone recognised from the first one: a point
// of another zone would be converted with the wrong parameters.
Refusal CheckInsideZone(const ZoneBox& zone, const std::string& zoneFile, const std::vector<NamedList>& lists) {
    Offenders outside;
    for (const auto& [table, file] : lists) {
        if (!table)
            continue;
        for (const TGeoPointGNSS& point : table->PointList)
            if (!zone.Contains(point.x, point.y))
                outside.Add(Quoted(point.name) + " z pliku " + Quoted(file) + ": " + PlaneText(point.x, point.y));
    }
    if (outside.Empty())
        return std::nullopt;
    return Fill(msg::PointsOutsideZone, {Quoted(zone.Name), FormatFixed(0, zone.XLower), FormatFixed(0, zone.XUpper),
                                         FormatFixed(0, zone.YLower), FormatFixed(0, zone.YUpper), Quoted(zoneFile),
                                         std::to_string(outside.Count()), outside.List()});
}

namespace {

// "X od 5429000 do 6087000, Y od 7390000 do 7610000"
std::string BoxText(const ZoneBox& zone) {
    return "X od " + FormatFixed(0, zone.XLower) + " do " + FormatFixed(0, zone.XUpper) + ", Y od " +
           FormatFixed(0, zone.YLower) + " do " + FormatFixed(0, zone.YUpper);
}

} // namespace

std::string ChoosableSystemList() {
    std::string list;
    for (const std::string& name : ChoosableSystemNames())
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

std::string NoSystemZoneText(const std::string& system, const std::string& zoneFile) {
    if (zoneFile.empty())
        return Fill(msg::NoSystemZoneWithoutFile, {Quoted(system)});
    return Fill(msg::NoSystemZone, {Quoted(system), Quoted(zoneFile)});
}

// A chosen system converts only the points inside its zones: a point of
// another system would be converted with the wrong parameters.
Refusal CheckInsideSystem(const std::string& system, const std::vector<ZoneBox>& zones, const std::string& zoneFile,
                          const std::vector<NamedList>& lists) {
    Offenders outside;
    for (const auto& [table, file] : lists) {
        if (!table)
            continue;
        for (const TGeoPointGNSS& point : table->PointList) {
            const bool inside = std::any_of(zones.begin(), zones.end(),
                                            [&](const ZoneBox& zone) { return zone.Contains(point.x, point.y); });
            if (!inside)
                outside.Add(Quoted(point.name) + " z pliku " + Quoted(file) + ": " + PlaneText(point.x, point.y));
        }
    }
    if (outside.Empty())
        return std::nullopt;
    std::string boxes;
    for (const ZoneBox& zone : zones)
        boxes += (boxes.empty() ? "" : " albo ") + BoxText(zone);
    return Fill(msg::PointsOutsideSystem,
                {Quoted(system), boxes, Quoted(zoneFile), std::to_string(outside.Count()), outside.List()});
}

} // namespace satrove
