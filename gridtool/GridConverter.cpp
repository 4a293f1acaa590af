#include "gridtool/GridConverter.h"

#include "platform/IoError.h"
#include "platform/WholeFile.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace satrove {
namespace fs = std::filesystem;

namespace {

// Node values must fit the grid's 32-bit count of tenths of a millimetre.
constexpr double kLargestValue = 214748.0;
constexpr double kIndexTolerance = 1e-9;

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
};

std::string Degrees(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 9);
    std::string text(buffer, result.ptr);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

std::string NodeText(double metres) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, metres, std::chars_format::fixed, 4);
    std::string text(buffer, result.ptr);
    return text == "-0.0000" ? "0.0000" : text;
}

bool IsMetres(const char* unit) {
    const std::string u = unit ? unit : "";
    return u.empty() || u == "m" || u == "metre" || u == "meter" || u == "metres" || u == "meters";
}

SourceGrid Describe(const std::string& file, GDALDatasetH dataset) {
    double gt[6] = {};
    if (GDALGetGeoTransform(dataset, gt) != CE_None)
        Fail(file, "siatka nie ma georeferencji");
    if (gt[2] != 0 || gt[4] != 0)
        Fail(file, "siatki obrócone nie są obsługiwane");
    if (!(gt[1] > 0) || gt[5] == 0)
        Fail(file, "rozmiar oczka siatki nie nadaje się do użycia");

    if (OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset)) {
        if (!OSRIsGeographic(srs))
            Fail(file, "siatka nie jest w szerokości i długości geograficznej (układ odwzorowania płaskiego)");
        const double radiansPerUnit = OSRGetAngularUnits(srs, nullptr);
        if (std::fabs(radiansPerUnit - M_PI / 180) > 1e-12)
            Fail(file, "kąty siatki nie są w stopniach");
    }

    SourceGrid grid;
    grid.Cols = GDALGetRasterXSize(dataset);
    grid.Rows = GDALGetRasterYSize(dataset);
    if (grid.Cols < 2 || grid.Rows < 2)
        Fail(file, "siatka ma w jednym z kierunków mniej niż dwa węzły");
    // GDAL places the nodes of point-registered grids (GTX, GeoTIFF with
    // AREA_OR_POINT=Point) at the pixel centres.
    grid.DLon = gt[1];
    grid.Lon0 = gt[0] + 0.5 * gt[1];
    grid.NorthUp = gt[5] < 0;
    grid.DLat = std::fabs(gt[5]);
    const double firstRowLat = gt[3] + 0.5 * gt[5];
    const double lastRowLat = gt[3] + (grid.Rows - 0.5) * gt[5];
    grid.Lat0 = std::min(firstRowLat, lastRowLat);
    if (grid.Lat0 < -90 - grid.DLat || grid.Lat0 + (grid.Rows - 1) * grid.DLat > 90 + grid.DLat)
        Fail(file, "szerokości siatki wykraczają poza -90..90 stopni");
    grid.Global = grid.Cols * grid.DLon >= 360 - kIndexTolerance;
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
        Fail(file, "obszar wykracza poza szerokości siatki " + Degrees(grid.Lat0) + " .. " +
                       Degrees(grid.Lat0 + (grid.Rows - 1) * grid.DLat));
    const double lastLon = grid.Lon0 + (grid.Cols - 1) * grid.DLon;
    for (double shift : {0.0, -360.0, 360.0}) {
        const long long i0 =
            static_cast<long long>(std::floor((a.Lmin + shift - grid.Lon0) / grid.DLon + kIndexTolerance));
        const long long i1 =
            static_cast<long long>(std::ceil((a.Lmax + shift - grid.Lon0) / grid.DLon - kIndexTolerance));
        const bool inside = i0 >= 0 && i1 <= grid.Cols - 1;
        // A grid going all round the earth serves any longitude: its columns repeat.
        if (inside || (grid.Global && shift == 0 && i1 - i0 < grid.Cols)) {
            w.I0 = i0;
            w.I1 = i1;
            w.LonShift = -shift;
            return w;
        }
    }
    Fail(file, "obszar wykracza poza długości siatki " + Degrees(grid.Lon0) + " .. " + Degrees(lastLon));
}

// Lines gathered in a buffer and handed to the output file in large pieces.
class GridWriter {
public:
    explicit GridWriter(const std::string& path) : FFile(path) {}
    void Line(const std::string& text) {
        FBuffer += text;
        FBuffer += "\r\n";
        if (FBuffer.size() >= (1u << 16))
            Flush();
    }
    void Commit() {
        Flush();
        FFile.Commit();
    }

private:
    void Flush() {
        FFile.Write(FBuffer);
        FBuffer.clear();
    }
    TWholeFile FFile;
    std::string FBuffer;
};

// The input must be a file that can be opened, so that a missing one is
// reported with the system's reason rather than as an unknown format.
void CheckInput(const std::string& input) {
    std::error_code ec;
    const fs::file_status status = fs::status(input, ec);
    if (ec)
        Fail(input, "nie można otworzyć pliku: " + ec.message());
    if (fs::is_directory(status))
        Fail(input, "to katalog, a nie plik siatki");
    // A file that cannot be read (no permission) gets the system's reason
    // too, in the user's language, before GDAL is asked.
    std::ifstream probe(input, std::ios::binary);
    if (!probe)
        Fail(input, "nie można otworzyć pliku: " + SystemErrorText(errno));
}

// The output is replaced by a new file as a whole: only a regular file (or
// a name not yet taken) can be, and never the input itself, whatever links
// lead to it.
void CheckOutput(const std::string& output, const std::string& input) {
    std::error_code ec;
    const fs::file_status status = fs::status(output, ec);
    if (ec || !fs::exists(status))
        return;
    if (fs::is_directory(status))
        Fail(output, "to katalog; podaj nazwę pliku .gsf");
    if (!fs::is_regular_file(status))
        Fail(output, "to nie zwykły plik (urządzenie, kolejka FIFO albo gniazdo); siatkę zapisuje się "
                     "tylko do zwykłego pliku");
    if (fs::equivalent(output, input, ec))
        Fail(output, "to ten sam plik co siatka wejściowa " + input + "; podaj inną nazwę pliku wyjściowego");
}

// Reads the nodes of one source row from column `first` on, `count` of
// them; columns beyond the last continue at the first (a grid all round
// the earth), so the window may be read in two pieces.
bool ReadRowWindow(GDALRasterBandH band, const SourceGrid& grid, int sourceRow, long long first, long long count,
                   std::vector<double>& values) {
    values.resize(static_cast<std::size_t>(count));
    long long done = 0;
    while (done < count) {
        const long long column = (((first + done) % grid.Cols) + grid.Cols) % grid.Cols;
        const long long piece = std::min(count - done, static_cast<long long>(grid.Cols) - column);
        if (GDALRasterIO(band, GF_Read, static_cast<int>(column), sourceRow, static_cast<int>(piece), 1,
                         values.data() + done, static_cast<int>(piece), 1, GDT_Float64, 0, 0) != CE_None)
            return false;
        done += piece;
    }
    return true;
}

} // namespace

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
    CheckOutput(options.Output, file);
    GDALAllRegister();
    QuietGdalErrors quiet;
    Dataset dataset(GDALOpenEx(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!dataset)
        Fail(file, LastGdalError());
    if (options.Band < 1 || options.Band > GDALGetRasterCount(dataset.get()))
        Fail(file, "siatka nie ma kanału " + std::to_string(options.Band));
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
    summary.Cols = static_cast<int>(cols);
    summary.Rows = static_cast<int>(rows);
    summary.Bmin = grid.Lat0 + w.J0 * grid.DLat;
    summary.Bmax = grid.Lat0 + w.J1 * grid.DLat;
    summary.Lmin = grid.Lon0 + w.I0 * grid.DLon + w.LonShift;
    summary.Lmax = grid.Lon0 + w.I1 * grid.DLon + w.LonShift;

    try {
        GridWriter out(options.Output);
        out.Line(Degrees(summary.Bmin));
        out.Line(Degrees(summary.Lmin));
        out.Line(Degrees(summary.Bmax));
        out.Line(Degrees(summary.Lmax));
        out.Line(std::to_string(cols));
        out.Line(std::to_string(rows));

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
                    out.Line("N");
                    ++summary.NoValueNodes;
                    continue;
                }
                const double metres = raw * scale + offset;
                if (!(std::fabs(metres) < kLargestValue))
                    Fail(file, "wartość węzła " + NodeText(metres) + " m w B " + Degrees(grid.Lat0 + j * grid.DLat) +
                                   ", L " + Degrees(grid.Lon0 + i * grid.DLon + w.LonShift) + " jest poza zakresem");
                out.Line(NodeText(metres));
            }
        }
        out.Commit();
    } catch (const IoError& e) {
        // The message names the output the user gave, with the system's reason.
        Fail(options.Output, e.Reason());
    }
    return summary;
}

} // namespace satrove
