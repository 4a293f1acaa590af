#include "gridtool/GridConverter.h"

#include "geodesy/GsfFormat.h"
#include "platform/FileSystem.h"
#include "platform/InputFile.h"
#include "platform/IoError.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_http.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace satrove {
namespace fs = std::filesystem;

namespace {

// Node values must fit the grid's 32-bit count of tenths of a millimetre.
constexpr double kLargestValue = GsfLargestValue;
constexpr double kIndexTolerance = 1e-9;
// The smallest cell: a thousand times the last decimal the file holds.
constexpr double kSmallestCell = 1e-6;

// A point read by a Polish user as a decimal comma.
std::string Decimal(std::string text) {
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

[[noreturn]] void Fail(const std::string& file, const std::string& reason) {
    throw GridConversionError(file + ": " + reason);
}

// GDAL's own words (in English) behind a Polish lead.
std::string LastGdalError() {
    const char* text = CPLGetLastErrorMsg();
    return text && *text ? "GDAL nie potrafi odczytać siatki (" + std::string(text) + ")"
                         : std::string("to nie jest raster, który GDAL potrafi odczytać");
}

struct DatasetCloser {
    void operator()(void* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

// Errors of GDAL are collected into its last-error text instead of being
// printed, and restored on leaving.
class QuietGdalErrors {
public:
    QuietGdalErrors() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdalErrors() { CPLPopErrorHandler(); }
    QuietGdalErrors(const QuietGdalErrors&) = delete;
    QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;
};

// The nodes of the source raster: node (i, j), j counted from the south,
// lies at longitude Lon0 + i * DLon and latitude Lat0 + j * DLat.
struct SourceGrid {
    double Lon0 = 0;
    double Lat0 = 0;
    double DLon = 0;
    double DLat = 0;
    int Cols = 0; // nodes
    int Rows = 0;
    bool NorthUp = true;
    bool Global = false; // the columns go all round the earth
    int Period = 0;      // of a global grid: columns in one full turn
};

// Degrees as the grid file holds them. Every number reaching the file has
// been checked to lie on the earth; one that still does not fit stops the
// conversion.
std::string Degrees(double value) {
    std::optional<std::string> text = GsfDegreesText(value);
    if (!text)
        throw GridConversionError("błąd programu: współrzędnej " + MessageNumber(value) + " nie da się zapisać");
    return std::move(*text);
}

// Degrees in a message: as in the file, with the decimal comma.
std::string MessageDegrees(double value) {
    return std::fabs(value) <= 1e6 ? Decimal(Degrees(value)) : MessageNumber(value);
}

bool IsMetres(const char* unit) {
    const std::string u = unit ? unit : "";
    return u.empty() || u == "m" || u == "metre" || u == "meter" || u == "metres" || u == "meters";
}

SourceGrid Describe(const std::string& file, GDALDatasetH dataset) {
    double gt[6] = {};
    if (GDALGetGeoTransform(dataset, gt) != CE_None)
        Fail(file, "siatka nie ma georeferencji");
    if (!std::all_of(std::begin(gt), std::end(gt), [](double v) { return std::isfinite(v); }))
        Fail(file, "georeferencja siatki zawiera liczbę nieskończoną albo nieokreśloną");
    if (gt[2] != 0 || gt[4] != 0)
        Fail(file, "siatki obrócone nie są obsługiwane");
    if (!(gt[1] > 0) || gt[5] == 0)
        Fail(file, "rozmiar oczka siatki nie nadaje się do użycia");
    // The file holds degrees with nine decimals: a cell far smaller than
    // that could not be told from its neighbours.
    if (gt[1] < kSmallestCell || std::fabs(gt[5]) < kSmallestCell)
        Fail(file, "oczko siatki ma mniej niż " + MessageNumber(kSmallestCell) + "°");

    double primeMeridian = 0;
    if (OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset)) {
        if (!OSRIsGeographic(srs))
            Fail(file, "siatka nie jest w szerokości i długości geograficznej (układ odwzorowania płaskiego)");
        const double radiansPerUnit = OSRGetAngularUnits(srs, nullptr);
        if (std::fabs(radiansPerUnit - M_PI / 180) > 1e-12)
            Fail(file, "kąty siatki nie są w stopniach");
        // Longitudes counted from another meridian (Paris, Oslo) are
        // turned into longitudes from Greenwich.
        primeMeridian = OSRGetPrimeMeridian(srs, nullptr);
        if (!std::isfinite(primeMeridian) || std::fabs(primeMeridian) > 180)
            Fail(file, "południk zerowy układu siatki nie nadaje się do użycia");
    }

    SourceGrid grid;
    grid.Cols = GDALGetRasterXSize(dataset);
    grid.Rows = GDALGetRasterYSize(dataset);
    if (grid.Cols < 2 || grid.Rows < 2)
        Fail(file, "siatka ma w jednym z kierunków mniej niż dwa węzły");
    // GDAL places the nodes of point-registered grids (GTX, GeoTIFF with
    // AREA_OR_POINT=Point) at the pixel centres.
    grid.DLon = gt[1];
    grid.Lon0 = gt[0] + 0.5 * gt[1] + primeMeridian;
    grid.NorthUp = gt[5] < 0;
    grid.DLat = std::fabs(gt[5]);
    const double firstRowLat = gt[3] + 0.5 * gt[5];
    const double lastRowLat = gt[3] + (grid.Rows - 0.5) * gt[5];
    grid.Lat0 = std::min(firstRowLat, lastRowLat);
    if (grid.Lat0 < -90 - grid.DLat || grid.Lat0 + (grid.Rows - 1) * grid.DLat > 90 + grid.DLat)
        Fail(file, "szerokości siatki wykraczają poza -90..90 stopni");
    const double lastLon = grid.Lon0 + (grid.Cols - 1) * grid.DLon;
    if (grid.Lon0 < -720 || lastLon > 720)
        Fail(file, "długości siatki wykraczają poza -720..720 stopni");
    grid.Global = grid.Cols * grid.DLon >= 360 - kIndexTolerance;
    grid.Period = grid.Cols;
    if (grid.Global) {
        // The columns repeat every full turn; a grid that stores its seam
        // column at both ends (-180 and 180) repeats before its last column.
        const double turn = 360 / grid.DLon;
        const double whole = std::round(turn);
        if (std::fabs(turn - whole) < 1e-6 && whole <= grid.Cols)
            grid.Period = static_cast<int>(whole);
    }
    return grid;
}

struct Window {
    long long I0 = 0, I1 = 0; // first and last node column, in the source's frame (may wrap when global)
    long long J0 = 0, J1 = 0; // first and last node row from the south
    double LonShift = 0;      // added to the source's longitudes in the output
};

Window CutOut(const std::string& file, const SourceGrid& grid, const std::optional<GridArea>& area) {
    Window w;
    if (!area) {
        w.I1 = grid.Cols - 1;
        w.J1 = grid.Rows - 1;
        return w;
    }
    const GridArea& a = *area;
    w.J0 = static_cast<long long>(std::floor((a.Bmin - grid.Lat0) / grid.DLat + kIndexTolerance));
    w.J1 = static_cast<long long>(std::ceil((a.Bmax - grid.Lat0) / grid.DLat - kIndexTolerance));
    if (w.J0 < 0 || w.J1 > grid.Rows - 1)
        Fail(file, "obszar wykracza poza szerokości siatki " + MessageDegrees(grid.Lat0) + " .. " +
                       MessageDegrees(grid.Lat0 + (grid.Rows - 1) * grid.DLat));
    const double lastLon = grid.Lon0 + (grid.Cols - 1) * grid.DLon;
    for (double shift : {0.0, -360.0, 360.0}) {
        const long long i0 =
            static_cast<long long>(std::floor((a.Lmin + shift - grid.Lon0) / grid.DLon + kIndexTolerance));
        const long long i1 =
            static_cast<long long>(std::ceil((a.Lmax + shift - grid.Lon0) / grid.DLon - kIndexTolerance));
        const bool inside = i0 >= 0 && i1 <= grid.Cols - 1;
        // A grid going all round the earth serves any longitude: its columns repeat.
        if (inside || (grid.Global && shift == 0 && i1 - i0 < grid.Period)) {
            w.I0 = i0;
            w.I1 = i1;
            w.LonShift = -shift;
            return w;
        }
    }
    Fail(file, "obszar wykracza poza długości siatki " + MessageDegrees(grid.Lon0) + " .. " + MessageDegrees(lastLon));
}

// A name GDAL would take for a network address or one of its virtual file
// systems rather than a file on this computer.
bool IsRemoteName(const std::string& name) {
    return name.rfind("/vsi", 0) == 0 || name.find("://") != std::string::npos;
}

// The input must be a regular file that can be opened, so that a missing
// one is reported with the system's reason rather than as an unknown format,
// and a FIFO or a device is refused instead of waited on.
void CheckInput(const std::string& input) {
    if (IsRemoteName(input))
        Fail(input, "siatka musi być plikiem na tym komputerze, a nie adresem w sieci ani plikiem wirtualnym GDAL");
    const std::string problem = InputFileProblem(input);
    if (!problem.empty())
        Fail(input, problem.rfind("to nie jest", 0) == 0 ? problem : "nie można otworzyć pliku: " + problem);
}

// The output is replaced by a new file as a whole: only a regular file (or
// a name not yet taken) can be, and its folder must take a new file.
void CheckOutput(const std::string& output) {
    std::error_code ec;
    const fs::file_status status = fs::status(output, ec);
    const bool exists = !ec && fs::exists(status);
    if (exists && !fs::is_regular_file(status))
        Fail(output, NotAFileReason(output) + "; siatkę zapisuje się tylko do zwykłego pliku");
    if (const std::string problem = OutputNameProblem(output); !problem.empty())
        Fail(output, problem);
    // The new file is made in the folder of the file the name leads to; a
    // folder that takes no new file, and a file that may not be written,
    // are each named as what stops the writing.
    const fs::path target = exists ? fs::canonical(output, ec) : fs::path(output);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    if (fs::is_directory(folder, ec)) {
        if (const std::string why = WriteAccessProblem(folder.string()); !why.empty())
            Fail(output, "nie można utworzyć nowego pliku w folderze " + folder.string() + ": " + why);
    }
    if (exists) {
        if (const std::string why = WriteAccessProblem(output); !why.empty())
            Fail(output, "nie można zmienić tego pliku: " + why);
    }
}

// The output is none of the files of the input dataset (a VRT names
// others), whatever links lead to them; each of them is a local file.
void CheckDatasetFiles(const std::string& input, GDALDatasetH dataset, const std::string& output) {
    char** files = GDALGetFileList(dataset);
    std::vector<std::string> names;
    for (char** f = files; f && *f; ++f)
        names.emplace_back(*f);
    CSLDestroy(files);
    if (names.empty())
        names.push_back(input);
    std::error_code ec;
    for (const std::string& name : names) {
        if (IsRemoteName(name))
            Fail(input, "siatka odwołuje się do " + name + ", a czyta się tylko pliki na tym komputerze");
        if (fs::equivalent(output, name, ec))
            Fail(output, name == input
                             ? "to ten sam plik co siatka wejściowa " + input + "; podaj inną nazwę pliku wyjściowego"
                             : "to ten sam plik co " + name + ", z którego czyta siatka wejściowa " + input +
                                   "; podaj inną nazwę pliku wyjściowego");
    }
}

// No request ever leaves the computer, also for a file a VRT names:
// GDAL's network file systems (/vsicurl/ and those built on it) are
// replaced by ones that hold no file, its own HTTP requests are answered
// with a refusal, and the drivers that read web services are not loaded.
constexpr const char* kNetworkFileSystems[] = {
    "/vsicurl/",
    "/vsicurl_streaming/",
    "/vsis3/",
    "/vsis3_streaming/",
    "/vsigs/",
    "/vsigs_streaming/",
    "/vsiaz/",
    "/vsiaz_streaming/",
    "/vsiadls/",
    "/vsioss/",
    "/vsioss_streaming/",
    "/vsiswift/",
    "/vsiswift_streaming/",
    "/vsiwebhdfs/",
    "/vsihdfs/",
};

int NoFileStat(void*, const char*, VSIStatBufL*, int) { return -1; }
void* NoFileOpen(void*, const char*, const char*) { return nullptr; }
char** NoFileList(void*, const char*, int) { return nullptr; }
char** NoSiblings(void*, const char*) { return nullptr; }

CPLHTTPResult* RefuseRequest(const char* url, CSLConstList, GDALProgressFunc, void*, CPLHTTPFetchWriteFunc, void*,
                             void*) {
    auto* result = static_cast<CPLHTTPResult*>(CPLCalloc(1, sizeof(CPLHTTPResult)));
    result->nStatus = 1;
    result->pszErrBuf = CPLStrdup((std::string("satrove-grid does not use the network: ") + url).c_str());
    return result;
}

void KeepGdalOffTheNetwork() {
    static const bool done = [] {
        CPLSetConfigOption("GDAL_SKIP",
                           "HTTP WMS WMTS WCS WFS DAAS EEDA EEDAI PLMosaic PLScenes OGCAPI STACTA STACIT NGW ESRIC");
        CPLSetConfigOption("CPL_VSIL_CURL_ALLOWED_FILENAME", "satrove-grid: no network file");
        CPLHTTPSetFetchCallback(RefuseRequest, nullptr);
        VSIFilesystemPluginCallbacksStruct* none = VSIAllocFilesystemPluginCallbacksStruct();
        none->stat = NoFileStat;
        none->open = NoFileOpen;
        none->read_dir = NoFileList;
        none->sibling_files = NoSiblings;
        for (const char* prefix : kNetworkFileSystems)
            VSIInstallPluginHandler(prefix, none);
        VSIFreeFilesystemPluginCallbacksStruct(none);
        return true;
    }();
    (void)done;
}

// Reads the nodes of one source row from column `first` on, `count` of
// them; columns beyond the last continue at the first (a grid all round
// the earth), so the window may be read in two pieces.
bool ReadRowWindow(GDALRasterBandH band, const SourceGrid& grid, int sourceRow, long long first, long long count,
                   std::vector<double>& values) {
    values.resize(static_cast<std::size_t>(count));
    long long done = 0;
    while (done < count) {
        // Past the last column of a turn the first ones follow again.
        const long long period = grid.Global ? grid.Period : grid.Cols;
        const long long column = (((first + done) % period) + period) % period;
        const long long piece = std::min(count - done, period - column);
        if (GDALRasterIO(band, GF_Read, static_cast<int>(column), sourceRow, static_cast<int>(piece), 1,
                         values.data() + done, static_cast<int>(piece), 1, GDT_Float64, 0, 0) != CE_None)
            return false;
        done += piece;
    }
    return true;
}

} // namespace

std::string MessageNumber(double value) {
    if (std::isnan(value))
        return "nieokreślona";
    if (std::isinf(value))
        return value > 0 ? "nieskończoność" : "minus nieskończoność";
    char buffer[64];
    std::to_chars_result result{};
    const double size = std::fabs(value);
    if (size != 0 && (size >= 1e9 || size < 1e-6))
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 9);
    if (result.ec != std::errc())
        return "?";
    std::string text(buffer, result.ptr);
    // Trailing zeros of the fraction go (also before an exponent).
    const auto exponent = text.find('e');
    std::string mantissa = text.substr(0, exponent);
    const std::string rest = exponent == std::string::npos ? std::string() : text.substr(exponent);
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0')
            mantissa.pop_back();
        if (mantissa.back() == '.')
            mantissa.pop_back();
    }
    text = mantissa + rest;
    if (text == "-0")
        text = "0";
    return Decimal(text);
}

std::string OutputNameProblem(const std::string& output) {
    const std::string name = fs::path(output).filename().string();
    std::string extension = fs::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".gsf" || name.size() <= 4)
        return "plik wyjściowy musi mieć rozszerzenie .gsf";
    return {};
}

std::string AreaProblem(const GridArea& a) {
    const bool latitudes = std::fabs(a.Bmin) <= 90 && std::fabs(a.Bmax) <= 90;
    const bool longitudes = std::fabs(a.Lmin) <= 360 && std::fabs(a.Lmax) <= 360;
    if (latitudes && longitudes && a.Bmin < a.Bmax && a.Lmin < a.Lmax)
        return {};
    return "--area: obszar musi leżeć w granicach ±90° szerokości i ±360° długości, a jego minimum musi być "
           "mniejsze od maksimum";
}

GridConversionSummary ConvertGrid(const GridConversionOptions& options) {
    const std::string& file = options.Input;
    if (options.Area && !AreaProblem(*options.Area).empty())
        throw GridConversionError(AreaProblem(*options.Area));
    CheckInput(file);
    {
        std::error_code ec;
        if (fs::equivalent(options.Output, file, ec))
            Fail(options.Output,
                 "to ten sam plik co siatka wejściowa " + file + "; podaj inną nazwę pliku wyjściowego");
    }
    CheckOutput(options.Output);
    KeepGdalOffTheNetwork();
    GDALAllRegister();
    QuietGdalErrors quiet;
    Dataset dataset(GDALOpenEx(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!dataset)
        Fail(file, LastGdalError());
    CheckDatasetFiles(file, dataset.get(), options.Output);
    const int bands = GDALGetRasterCount(dataset.get());
    if (options.Band < 1 || options.Band > bands)
        Fail(file,
             "siatka nie ma kanału " + std::to_string(options.Band) + " (ma kanałów: " + std::to_string(bands) + ")");
    GDALRasterBandH band = GDALGetRasterBand(dataset.get(), options.Band);
    if (!IsMetres(GDALGetRasterUnitType(band)))
        Fail(file, std::string("wartości siatki są w „") + GDALGetRasterUnitType(band) + "”, a nie w metrach");

    const SourceGrid grid = Describe(file, dataset.get());
    const Window w = CutOut(file, grid, options.Area);
    const long long cols = w.I1 - w.I0; // cells
    const long long rows = w.J1 - w.J0;
    if (cols < 1 || rows < 1)
        Fail(file, "obszar nie obejmuje żadnego oczka siatki");
    if ((cols + 1) * (rows + 1) > 100'000'000LL)
        Fail(file, "obszar obejmuje ponad 100 milionów węzłów; wytnij mniejszy obszar");

    int hasNoData = 0;
    const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
    int hasScale = 0, hasOffset = 0;
    double scale = GDALGetRasterScale(band, &hasScale);
    double offset = GDALGetRasterOffset(band, &hasOffset);
    if (!hasScale)
        scale = 1;
    if (!hasOffset)
        offset = 0;

    GridConversionSummary summary;
    summary.Band = options.Band;
    summary.Bands = bands;
    summary.Grid.Cols = static_cast<int>(cols);
    summary.Grid.Rows = static_cast<int>(rows);
    summary.Grid.Bmin = grid.Lat0 + w.J0 * grid.DLat;
    summary.Grid.Bmax = grid.Lat0 + w.J1 * grid.DLat;
    summary.Grid.Lmin = grid.Lon0 + w.I0 * grid.DLon + w.LonShift;
    summary.Grid.Lmax = grid.Lon0 + w.I1 * grid.DLon + w.LonShift;
    // The edges as the file holds them must enclose an area.
    const auto written = [](double value) {
        const std::string text = Degrees(value);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        return back;
    };
    if (!(written(summary.Grid.Bmin) < written(summary.Grid.Bmax) &&
          written(summary.Grid.Lmin) < written(summary.Grid.Lmax)))
        Fail(file, "obszar siatki zapisany w pliku byłby pusty");

    try {
        TGsfWriter out(options.Output);
        out.Header(summary.Grid);

        // Only the area's columns are read, so memory follows the output,
        // not the width of the source raster.
        std::vector<double> row;
        for (long long j = w.J0; j <= w.J1; ++j) {
            const int sourceRow = static_cast<int>(grid.NorthUp ? grid.Rows - 1 - j : j);
            if (!ReadRowWindow(band, grid, sourceRow, w.I0, cols + 1, row))
                Fail(file, "nie można odczytać wiersza " + std::to_string(sourceRow) + ": " + LastGdalError());
            for (long long i = w.I0; i <= w.I1; ++i) {
                const double raw = row[static_cast<std::size_t>(i - w.I0)];
                if (!std::isfinite(raw) || (hasNoData && (raw == noData || (std::isnan(noData) && std::isnan(raw))))) {
                    out.NoValueNode();
                    ++summary.NoValueNodes;
                    continue;
                }
                const double metres = raw * scale + offset;
                if (!(std::fabs(metres) < kLargestValue))
                    Fail(file, "wartość węzła " + MessageNumber(metres) + " m w B " +
                                   MessageDegrees(grid.Lat0 + j * grid.DLat) + ", L " +
                                   MessageDegrees(grid.Lon0 + i * grid.DLon + w.LonShift) + " jest poza zakresem ±" +
                                   MessageNumber(kLargestValue) + " m");
                out.Node(metres);
            }
        }
        if (summary.NoValueNodes == (cols + 1) * (rows + 1))
            Fail(file, "żaden węzeł siatki" + std::string(options.Area ? " w tym obszarze" : "") + " nie ma wartości");
        out.Commit();
    } catch (const IoError& e) {
        // The message names the output the user gave, with the system's reason.
        Fail(options.Output, e.Reason());
    } catch (const GsfValueError& e) {
        throw GridConversionError(
            std::string("błąd programu: ") +
            (e.ValueKind() == GsfValueError::Kind::Degrees ? "współrzędnej " : "wartości węzła ") +
            MessageNumber(e.Value()) + " nie da się zapisać");
    }
    return summary;
}

} // namespace satrove
