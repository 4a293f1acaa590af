#include "geodesy/CoordinateSystems.h"

#include "geodesy/Ellipsoid.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/ShellFolders.h"
#include "points/LineReader.h"
#include "points/MessageTexts.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

namespace satrove {
namespace {

constexpr const char* kProjectionFile = "proj.txt";
// A zone line holds a name and four numbers; nothing longer is a zone.
constexpr std::size_t kMaxZoneLineLength = 4096;
constexpr const char* kMakerTransfFolder = "/Terravik/Common/Transf";

// The folder found by the last search and the folders it searched. Runs on
// several threads may search at once.
struct LocatedFolder {
    std::vector<std::string> Searched;
    std::string Folder;
};
std::mutex gProjectionFolderMutex;
LocatedFolder gProjectionFolder;

constexpr Extended Dms(Extended degrees, Extended minutes, Extended seconds) {
    return degrees + minutes / 60.0L + seconds / 3600.0L;
}

struct CatalogueRow {
    std::string_view Name;
    const Ellipsoid& (*Datum)();
    Extended CentralMeridian;
    Extended ScaleFactor;
    Extended FalseEasting;
    Extended FalseNorthing;
    Extended SphereRadius; // 0: plain Gauss-Krueger
    Extended OriginNorthing;
};

// The order matters only for the UTM row, which is matched by containment
// and is looked at in its place among the exact names.
constexpr CatalogueRow kCatalogue[] = {
    {"1992", &Grs80, 19, 0.9993L, 500000, -5300000, 0, 0},
    {"2000/5", &Grs80, 15, 0.999923L, 5500000, 0, 0, 0},
    {"2000/6", &Grs80, 18, 0.999923L, 6500000, 0, 0, 0},
    {"2000/7", &Grs80, 21, 0.999923L, 7500000, 0, 0, 0},
    {"2000/8", &Grs80, 24, 0.999923L, 8500000, 0, 0, 0},
    {"UTM", &Grs80, 0, 0.9996L, 500000, 0, 0, 0},
    // The 1965/5 zone is defined by its rounded decimal central meridian.
    {"1965/5", &Krassowski1940, 18.95833333L, 0.999983L, 237000, -4700000, 0, 0},
    {"1965/1", &Krassowski1940, Dms(21, 5, 0), 0.9998L, 4637000, 5467000, 6382390.1649837L, 5610467.5770417L},
    {"1965/2", &Krassowski1940, Dms(21, 30, 10), 0.9998L, 4603000, 5806000, 6384119.4273046L, 5874939.874115L},
    {"1965/3", &Krassowski1940, Dms(17, 0, 30), 0.9998L, 3501000, 5999000, 6384536.7935655L, 5939644.7701117L},
    {"1965/4", &Krassowski1940, Dms(16, 40, 20), 0.9998L, 3703000, 5627000, 6383155.1651299L, 5726819.6678288L},
    {"GUGiK-80", &Krassowski1940, Dms(19, 10, 0), 0.9997142857L, 500000, 500000, 6383515.6754446L, 5781989.9020447L},
    {"1942/15", &Krassowski1940, 15, 1, 5500000, 0, 0, 0},
    {"1942/18", &Krassowski1940, 18, 1, 6500000, 0, 0, 0},
    {"1942/21", &Krassowski1940, 21, 1, 7500000, 0, 0, 0},
    {"1942/24", &Krassowski1940, 24, 1, 8500000, 0, 0, 0},
    {"1942/15(6)", &Krassowski1940, 15, 1, 3500000, 0, 0, 0},
    {"1942/21(6)", &Krassowski1940, 21, 1, 4500000, 0, 0, 0},
};

bool IsUtmRow(const CatalogueRow& row) { return row.Name == "UTM"; }

bool IsComment(const std::vector<std::string>& fields) {
    return fields.empty() || fields[0].empty() || fields[0][0] == '#';
}

double Bound(const std::vector<std::string>& fields, std::size_t index) {
    return index < fields.size() ? StrToFloatAny(fields[index]) : 0.0;
}

// The UTM zone of a name such as "WGS 84 / UTM zone 34N": the central
// meridian and whether the zone lies south of the equator. A zone number
// outside 1..60 is no UTM zone.
bool ParseUtmZone(const std::string& name, Extended& centralMeridian, bool& south) {
    std::string rest = name;
    ReplaceAllText(rest, "WGS 84 / UTM zone ", "");
    const double zone = StrToFloatAny(rest);
    if (!(zone >= 1 && zone <= 60) || zone != std::floor(zone))
        return false;
    centralMeridian = 6.0L * static_cast<Extended>(zone) - 183.0L;
    south = rest.find('N') == std::string::npos;
    return true;
}

} // namespace

std::string ProjectionFolder() {
    const std::lock_guard lock(gProjectionFolderMutex);
    return gProjectionFolder.Folder;
}

namespace {

// The folder holding proj.txt, or empty; see LocateProjectionFile.
std::string LocatedProjectionFolder(const std::string& installPrefix) {
    std::vector<std::string> candidates;
    // A special folder that cannot be determined is passed over rather than
    // read as the root of the file system.
    for (int csidl : {CSIDL_APPDATA, CSIDL_COMMON_APPDATA}) {
        const std::string base = GetShellFolder(csidl, installPrefix);
        if (!base.empty())
            candidates.push_back(base + kMakerTransfFolder);
    }
    const std::string programFolder = ExecutableFolder();
    if (!programFolder.empty()) {
        candidates.push_back(programFolder + "/Transf");
        candidates.push_back(programFolder);
    }
    {
        const std::lock_guard lock(gProjectionFolderMutex);
        if (!gProjectionFolder.Folder.empty() && gProjectionFolder.Searched == candidates)
            return gProjectionFolder.Folder;
    }
    for (const std::string& folder : candidates) {
        if (FileExists(folder + "/" + kProjectionFile)) {
            const std::lock_guard lock(gProjectionFolderMutex);
            gProjectionFolder = {candidates, folder};
            return folder;
        }
    }
    const std::lock_guard lock(gProjectionFolderMutex);
    gProjectionFolder = {};
    return {};
}

void TellNoProjectionFile() { Messages().Error(Localized(msg::NoZoneFile)); }

} // namespace

bool LocateProjectionFile(const std::string& installPrefix) {
    if (!LocatedProjectionFolder(installPrefix).empty())
        return true;
    TellNoProjectionFile();
    return false;
}

std::string ProjectionFilePath() {
    const std::string folder = ProjectionFolder();
    return folder.empty() ? std::string() : folder + "/" + kProjectionFile;
}

std::string ProjectionFilePath(const std::string& installPrefix) {
    const std::string folder = LocatedProjectionFolder(installPrefix);
    return folder.empty() ? std::string() : folder + "/" + kProjectionFile;
}

std::string FindCoordinateSystem(double x, double y, const std::string& installPrefix) {
    const std::optional<ZoneBox> zone = FindCoordinateZone(x, y, installPrefix);
    return zone ? zone->Name : std::string();
}

namespace {

// Hands every zone line of proj.txt in `folder` to `zone`, in the file's
// order, until `zone` answers false. The file is read line by line in
// bounded memory; a line longer than any zone line can be is not a zone and
// is passed over. Its lines come as UTF-8 whatever the file's encoding (an
// editor's byte-order mark, UTF-16, UTF-8 or Windows-1250).
template <class ZoneHandler> void ForEachZone(const std::string& folder, ZoneHandler&& zone) {
    TLineReader reader(folder + "/" + kProjectionFile, kMaxZoneLineLength, true);
    std::string line;
    bool tooLong = false;
    while (reader.Next(line, tooLong)) {
        if (tooLong)
            continue;
        const std::vector<std::string> fields = SplitFields(line);
        if (IsComment(fields))
            continue;
        if (!zone(ZoneBox{fields[0], Bound(fields, 1), Bound(fields, 2), Bound(fields, 3), Bound(fields, 4)}))
            return;
    }
}

// The folder of proj.txt, or empty after telling the user there is none.
std::string ZoneFileFolder(const std::string& installPrefix) {
    std::string folder = LocatedProjectionFolder(installPrefix);
    if (folder.empty())
        TellNoProjectionFile();
    return folder;
}

} // namespace

std::optional<ZoneBox> FindCoordinateZone(double x, double y, const std::string& installPrefix) {
    const std::string folder = ZoneFileFolder(installPrefix);
    if (folder.empty())
        return std::nullopt;
    std::optional<ZoneBox> found;
    ForEachZone(folder, [&](ZoneBox zone) {
        if (!zone.Contains(x, y))
            return true;
        found = std::move(zone);
        return false;
    });
    return found;
}

const std::vector<std::string>& ChoosableSystemNames() {
    static const std::vector<std::string> names = {
        "2000/5",  "2000/6",  "2000/7",  "2000/8",     "1992",       "WGS 84 / UTM zone 34N",
        "1965/1",  "1965/2",  "1965/3",  "1965/4",     "1965/5",     "1942/15",
        "1942/18", "1942/21", "1942/24", "1942/15(6)", "1942/21(6)", "GUGiK-80"};
    return names;
}

bool IsChoosableSystem(const std::string& name) {
    const std::vector<std::string>& names = ChoosableSystemNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string CatalogueName(const std::string& zoneName) {
    std::string name = zoneName;
    if ((name.rfind("2000/", 0) == 0 || name.rfind("1992", 0) == 0) && name.find(" ETRF89") != std::string::npos)
        ReplaceAllText(name, " ETRF89", "");
    return name;
}

ZoneSurvey SurveyZones(double x, double y, const std::string& systemName, const std::string& installPrefix) {
    ZoneSurvey survey;
    const std::string folder = ZoneFileFolder(installPrefix);
    if (folder.empty())
        return survey;
    std::set<std::tuple<double, double, double, double>> systemBoxes;
    ForEachZone(folder, [&](ZoneBox zone) {
        const std::string name = CatalogueName(zone.Name);
        if (!systemName.empty() && name == systemName &&
            systemBoxes.emplace(zone.XLower, zone.YLower, zone.XUpper, zone.YUpper).second)
            survey.SystemZones.push_back(zone);
        if (!zone.Contains(x, y))
            return true;
        if (!survey.First) {
            survey.First = std::move(zone);
        } else if (name != CatalogueName(survey.First->Name) && IsChoosableSystem(name) &&
                   std::find(survey.OtherSystems.begin(), survey.OtherSystems.end(), name) ==
                       survey.OtherSystems.end()) {
            survey.OtherSystems.push_back(name);
        }
        return true;
    });
    return survey;
}

std::optional<PlaneSystem> CatalogueSystem(const std::string& requestedName) {
    const std::string name = CatalogueName(requestedName);

    for (const CatalogueRow& row : kCatalogue) {
        ProjectionParameters p;
        if (IsUtmRow(row)) {
            if (name.find("UTM") == std::string::npos)
                continue;
            bool south = false;
            if (!ParseUtmZone(name, p.CentralMeridian, south))
                return std::nullopt;
            p.FalseNorthing = south ? 10000000.0L : 0.0L;
        } else {
            if (name != row.Name)
                continue;
            p.CentralMeridian = row.CentralMeridian;
            p.FalseNorthing = row.FalseNorthing;
        }
        p.ScaleFactor = row.ScaleFactor;
        p.FalseEasting = row.FalseEasting;
        p.QuasiStereographic = row.SphereRadius != 0;
        p.SphereRadius = row.SphereRadius;
        p.OriginNorthing = row.OriginNorthing;
        const InverseSeries& series = row.Datum().Stored;
        p.RectifyingRadius = series.RectifyingRadius;
        p.InverseCoefficients = series.InverseCoefficients;
        p.LatitudeCoefficients = series.LatitudeCoefficients;
        return PlaneSystem(p);
    }
    return std::nullopt;
}

} // namespace satrove
