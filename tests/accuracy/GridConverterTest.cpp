// The grid converter: a GeoTIFF made here goes through satrove-grid's
// conversion and is read back with TGeoid; the EGM96 model cut out over
// Poland is compared with PROJ's own interpolation of the same model.

#include "gridtool/GridConverter.h"
#include "geodesy/TGeoid.h"

#include "TestSupport.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>
#include <proj.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace satrove;

namespace {

constexpr double kNoData = -32768;

// A 5 x 4 node GeoTIFF over B 50..50.3, L 19..19.4 (0.1 degree), nodes at
// the pixel centres, the north-eastern node without a value.
std::string MakeGeoTiff(const test::TempDir& dir, const char* srsDefinition = "EPSG:4326") {
    GDALAllRegister();
    const std::string path = dir.File("model.tif");
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH ds = GDALCreate(driver, path.c_str(), 5, 4, 1, GDT_Float32, nullptr);
    double gt[6] = {19.0 - 0.05, 0.1, 0, 50.3 + 0.05, 0, -0.1};
    GDALSetGeoTransform(ds, gt);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRSetFromUserInput(srs, srsDefinition);
    GDALSetSpatialRef(ds, srs);
    OSRDestroySpatialReference(srs);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    GDALSetRasterNoDataValue(band, kNoData);
    std::vector<float> values(20);
    for (int row = 0; row < 4; ++row) {     // from the north
        for (int col = 0; col < 5; ++col) { // from the west
            values[static_cast<std::size_t>(row * 5 + col)] = static_cast<float>(30.0 + (3 - row) + col * 0.12345);
        }
    }
    values[4] = static_cast<float>(kNoData);
    EXPECT_EQ(GDALRasterIO(band, GF_Write, 0, 0, 5, 4, values.data(), 5, 4, GDT_Float32, 0, 0), CE_None);
    GDALClose(ds);
    return path;
}

// A 36 x 3 node GeoTIFF all round the earth: 10 degree cells, nodes at
// longitudes -175 .. 175 and latitudes 40, 50, 60; a node's value is its
// column plus 100 for each row from the north.
std::string MakeGlobalGeoTiff(const test::TempDir& dir) {
    GDALAllRegister();
    const std::string path = dir.File("global.tif");
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 36, 3, 1, GDT_Float32, nullptr);
    double gt[6] = {-180, 10, 0, 65, 0, -10};
    GDALSetGeoTransform(ds, gt);
    std::vector<float> values(36 * 3);
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = static_cast<float>(k % 36 + 100 * (k / 36));
    EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 36, 3, values.data(), 36, 3, GDT_Float32, 0, 0),
              CE_None);
    GDALClose(ds);
    return path;
}

} // namespace

TEST(GridConverter, GeoTiffToGsfReadBackNodeByNode) {
    test::TempDir dir;
    const std::string tiff = MakeGeoTiff(dir);
    const std::string gsf = dir.File("model.gsf");
    const GridConversionSummary s = ConvertGrid({tiff, gsf, std::nullopt, 1});
    EXPECT_EQ(s.Grid.Cols, 4);
    EXPECT_EQ(s.Grid.Rows, 3);
    EXPECT_EQ(s.NoValueNodes, 1);

    const std::string text = test::ReadFile(gsf);
    EXPECT_EQ(text.substr(0, 33), "50\r\n19\r\n50.3\r\n19.4\r\n4\r\n3\r\n30.0000");

    const TGeoid grid(gsf);
    EXPECT_DOUBLE_EQ(grid.Bmax, 50.3);
    for (int row = 0; row <= 2; ++row) { // the northern row touches the node without value
        for (int col = 0; col <= 4; ++col) {
            const double stored = static_cast<float>(30.0 + row + col * 0.12345);
            const double expected = std::round(stored * 10000) / 10000;
            EXPECT_NEAR(grid.GetUndulation(50 + row * 0.1, 19 + col * 0.1), expected, 1e-9) << row << ' ' << col;
        }
    }
    EXPECT_NEAR(grid.GetUndulation(50.3, 19.0), 33, 1e-9);
    EXPECT_THROW(grid.GetUndulation(50.25, 19.35), GeoidRangeError);
}

TEST(GridConverter, AreaIsWidenedOutwardToWholeCells) {
    test::TempDir dir;
    const std::string tiff = MakeGeoTiff(dir);
    const std::string gsf = dir.File("cut.gsf");
    const GridConversionSummary s = ConvertGrid({tiff, gsf, GridArea{50.05, 19.11, 50.2, 19.2}, 1});
    EXPECT_DOUBLE_EQ(s.Grid.Bmin, 50.0);
    EXPECT_NEAR(s.Grid.Bmax, 50.2, 1e-12);
    EXPECT_NEAR(s.Grid.Lmin, 19.1, 1e-12);
    EXPECT_NEAR(s.Grid.Lmax, 19.2, 1e-12);
    EXPECT_EQ(s.Grid.Cols, 1);
    EXPECT_EQ(s.Grid.Rows, 2);
    const TGeoid grid(gsf);
    EXPECT_NEAR(grid.GetUndulation(50.1, 19.2), 31.2469, 1e-9);
}

TEST(GridConverter, RefusesWhatItCannotConvertAndKeepsTheOldFile) {
    test::TempDir dir;
    const std::string tiff = MakeGeoTiff(dir);
    const std::string gsf = dir.File("kept.gsf");
    test::WriteFile(gsf, "old");
    const GridArea beyond{49.9, 19, 50.3, 19.4};
    EXPECT_THROW(ConvertGrid({tiff, gsf, beyond, 1}), GridConversionError);
    EXPECT_THROW(ConvertGrid({tiff, gsf, GridArea{50.2, 19, 50.1, 19.4}, 1}), GridConversionError);
    EXPECT_THROW(ConvertGrid({tiff, gsf, std::nullopt, 2}), GridConversionError);
    test::WriteFile(dir.File("notes.txt"), "not a grid");
    EXPECT_THROW(ConvertGrid({dir.File("notes.txt"), gsf, std::nullopt, 1}), GridConversionError);
    EXPECT_THROW(ConvertGrid({dir.File("absent.tif"), gsf, std::nullopt, 1}), GridConversionError);
    EXPECT_EQ(test::ReadFile(gsf), "old");
    // Only the converted grid and the inputs remain: no temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 3);

    test::TempDir projected;
    const std::string utm = MakeGeoTiff(projected, "EPSG:32634");
    EXPECT_THROW(ConvertGrid({utm, projected.File("x.gsf"), std::nullopt, 1}), GridConversionError);
}

// The staged grid's interpolation agrees with PROJ's bilinear interpolation
// of the same model to the 0.1 mm of the file's four decimals: node
// positions are neither shifted by half a cell nor mirrored.
TEST(GridConverter, Egm96OverPolandAgreesWithProj) {
    const std::string source = "/usr/share/proj/egm96_15.gtx";
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << source << " is not installed";
    test::TempDir dir;
    const std::string gsf = dir.File("egm96.gsf");
    ConvertGrid({source, gsf, GridArea{48.5, 13.5, 55.5, 24.5}, 1});
    const TGeoid grid(gsf);

    PJ_CONTEXT* context = proj_context_create();
    PJ* shift = proj_create(context, ("+proj=vgridshift +grids=" + source + " +multiplier=1").c_str());
    ASSERT_NE(shift, nullptr);
    double worst = 0;
    for (double b = 48.5; b <= 55.5; b += 0.0731) {
        for (double l = 13.5; l <= 24.5; l += 0.0917) {
            const PJ_COORD out = proj_trans(shift, PJ_FWD, proj_coord(proj_torad(l), proj_torad(b), 0, 0));
            worst = std::max(worst, std::fabs(std::fabs(out.xyz.z) - grid.GetUndulation(b, l)));
        }
    }
    proj_destroy(shift);
    proj_context_destroy(context);
    EXPECT_LT(worst, 1.5e-4);
}

// Only the area's columns are read, in two pieces where the area crosses
// the last column of a grid all round the earth.
TEST(GridConverter, AreaAcrossTheEndOfAGlobalGridReadsItsColumnsOnly) {
    test::TempDir dir;
    const std::string tiff = MakeGlobalGeoTiff(dir);
    const std::string gsf = dir.File("cut.gsf");
    const GridConversionSummary s = ConvertGrid({tiff, gsf, GridArea{40, 170, 60, 190}, 1});
    EXPECT_EQ(s.Grid.Cols, 3);
    EXPECT_EQ(s.Grid.Rows, 2);
    EXPECT_DOUBLE_EQ(s.Grid.Lmin, 165);
    EXPECT_DOUBLE_EQ(s.Grid.Lmax, 195);
    const TGeoid grid(gsf);
    const double columns[] = {34, 35, 0, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(grid.GetUndulation(40, 165 + 10 * k), 200 + columns[k]) << k;
        EXPECT_DOUBLE_EQ(grid.GetUndulation(60, 165 + 10 * k), columns[k]) << k;
    }
}

TEST(GridConverter, AreaMustLieOnTheEarthWithItsLimitsInOrder) {
    const struct {
        GridArea area;
        bool accepted;
    } cases[] = {
        {{49, 14, 55, 24}, true},   {{-90, -360, 90, 360}, true}, {{50, 1e15, 51, 1.0000000000001e15}, false},
        {{-91, 14, 55, 24}, false}, {{49, 14, 90.5, 24}, false},  {{49, -361, 55, 24}, false},
        {{50, 14, 50, 24}, false},  {{49, 24, 55, 14}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.area.Bmin) + " " + std::to_string(c.area.Lmin));
        EXPECT_EQ(AreaProblem(c.area).empty(), c.accepted) << AreaProblem(c.area);
    }
    test::TempDir dir;
    const std::string tiff = MakeGeoTiff(dir);
    EXPECT_THROW(ConvertGrid({tiff, dir.File("x.gsf"), GridArea{50, 1e15, 51, 1.0000000000001e15}, 1}),
                 GridConversionError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.gsf")));
}

// What satrove-grid writes over: never its own input (however reached), a
// folder, a FIFO or a device. Each is refused before anything is read, with
// a message that names the output, and stays as it was.
TEST(GridConverter, OutputsThatCannotBeReplacedAreRefusedAndKeptAsTheyWere) {
    test::TempDir dir;
    const std::string tiff = MakeGeoTiff(dir);
    const std::string original = test::ReadFile(tiff);
    std::filesystem::create_symlink(tiff, dir.File("link-to-input.gsf"));
    std::filesystem::create_hard_link(tiff, dir.File("hard-link.gsf"));
    std::filesystem::create_directory(dir.File("folder.gsf"));
    ASSERT_EQ(mkfifo(dir.File("fifo.gsf").c_str(), 0600), 0);
    const struct {
        std::string output;
        const char* reason;
    } cases[] = {
        {tiff, "ten sam plik co siatka wejściowa"},
        {dir.File("link-to-input.gsf"), "ten sam plik co siatka wejściowa"},
        {dir.File("hard-link.gsf"), "ten sam plik co siatka wejściowa"},
        {dir.File("folder.gsf"), "to nie jest plik, tylko folder; siatkę zapisuje się tylko do zwykłego pliku"},
        {dir.File("fifo.gsf"), "to nie jest plik, tylko kolejka FIFO"},
        {"/dev/null", "to nie jest plik, tylko urządzenie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        try {
            ConvertGrid({tiff, c.output, std::nullopt, 1});
            ADD_FAILURE() << "no error";
        } catch (const GridConversionError& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(c.output + ": ", 0), 0u) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
    }
    EXPECT_EQ(test::ReadFile(tiff), original);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.gsf")));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("fifo.gsf")));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(GridConverter, SymlinkedOutputReplacesTheFileItNames) {
    test::TempDir dir;
    const std::string tiff = MakeGeoTiff(dir);
    test::WriteFile(dir.File("real.gsf"), "old");
    std::filesystem::create_symlink("real.gsf", dir.File("link.gsf"));
    ConvertGrid({tiff, dir.File("link.gsf"), std::nullopt, 1});
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.gsf")));
    EXPECT_EQ(TGeoid(dir.File("real.gsf")).Cols, 4);
}

// A missing input is reported with the system's reason, not as an unknown
// format; an output that cannot be written names the output, not a
// temporary file.
TEST(GridConverter, FailuresNameTheFileTheUserGave) {
    test::TempDir dir;
    try {
        ConvertGrid({dir.File("absent.tif"), dir.File("x.gsf"), std::nullopt, 1});
        ADD_FAILURE() << "no error";
    } catch (const GridConversionError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(dir.File("absent.tif") + ": nie można otworzyć pliku: ", 0), 0u)
            << e.what();
    }
    const std::string tiff = MakeGeoTiff(dir);
    const std::string output = dir.File("no/such/folder/x.gsf");
    try {
        ConvertGrid({tiff, output, std::nullopt, 1});
        ADD_FAILURE() << "no error";
    } catch (const GridConversionError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(output + ": ", 0), 0u) << e.what();
    }
}

namespace {

// A VRT over the model's GeoTIFF with the geotransform given as text, so
// that any number (NaN, 1e308) reaches the converter as GDAL reads it.
std::string MakeVrt(const test::TempDir& dir, const std::string& name, const std::string& geoTransform,
                    const std::string& sourceFilename = "model.tif", const char* srs = "EPSG:4326") {
    const std::string path = dir.File(name);
    test::WriteFile(path, "<VRTDataset rasterXSize=\"5\" rasterYSize=\"4\">\n"
                          "  <SRS>" +
                              std::string(srs) +
                              "</SRS>\n"
                              "  <GeoTransform>" +
                              geoTransform +
                              "</GeoTransform>\n"
                              "  <VRTRasterBand dataType=\"Float32\" band=\"1\">\n"
                              "    <NoDataValue>-32768</NoDataValue>\n"
                              "    <SimpleSource>\n"
                              "      <SourceFilename relativeToVRT=\"" +
                              std::string(sourceFilename.rfind("/", 0) == 0 ? "0" : "1") + "\">" + sourceFilename +
                              "</SourceFilename>\n"
                              "      <SourceBand>1</SourceBand>\n"
                              "    </SimpleSource>\n"
                              "  </VRTRasterBand>\n"
                              "</VRTDataset>\n");
    return path;
}

// A GeoTIFF of doubles over the model's area: `bands` bands, node values
// from `value(col, row from the north, band)`.
template <typename Value>
std::string MakeDoubles(const test::TempDir& dir, const std::string& name, int cols, int rows, int bands,
                        const double (&gt)[6], Value value, std::optional<double> noData = std::nullopt) {
    GDALAllRegister();
    const std::string path = dir.File(name);
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), cols, rows, bands, GDT_Float64, nullptr);
    double copy[6];
    std::copy(std::begin(gt), std::end(gt), copy);
    GDALSetGeoTransform(ds, copy);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRSetFromUserInput(srs, "EPSG:4326");
    GDALSetSpatialRef(ds, srs);
    OSRDestroySpatialReference(srs);
    for (int b = 1; b <= bands; ++b) {
        GDALRasterBandH band = GDALGetRasterBand(ds, b);
        if (noData)
            GDALSetRasterNoDataValue(band, *noData);
        std::vector<double> values(static_cast<std::size_t>(cols * rows));
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col)
                values[static_cast<std::size_t>(row * cols + col)] = value(col, row, b);
        EXPECT_EQ(GDALRasterIO(band, GF_Write, 0, 0, cols, rows, values.data(), cols, rows, GDT_Float64, 0, 0),
                  CE_None);
    }
    GDALClose(ds);
    return path;
}

// The message of a refused conversion, or "<converted>".
std::string Refusal(const GridConversionOptions& options) {
    try {
        ConvertGrid(options);
    } catch (const GridConversionError& e) {
        return e.what();
    }
    return "<converted>";
}

} // namespace

// Numbers that cannot be written into the grid file, or would make a file
// the generator refuses, are refused before the output is touched; nothing
// unchecked reaches the file (1e60 once put stack bytes into line 2).
TEST(GridConverter, GeotransformsThatGiveNoUsableFileAreRefused) {
    test::TempDir dir;
    MakeGeoTiff(dir);
    const std::string gsf = dir.File("kept.gsf");
    test::WriteFile(gsf, "old");
    const struct {
        const char* geoTransform;
        const char* reason;
    } cases[] = {
        {"1e60, 0.1, 0, 50.35, 0, -0.1", "długości siatki wykraczają poza -720..720 stopni"},
        {"1e308, 0.1, 0, 50.35, 0, -0.1", "długości siatki wykraczają poza"},
        {"-1e308, 0.1, 0, 50.35, 0, -0.1", "długości siatki wykraczają poza"},
        {"18.95, 0.1, 0, 1e60, 0, -0.1", "szerokości siatki wykraczają poza"},
        {"18.95, nan, 0, 50.35, 0, -0.1", "liczbę nieskończoną albo nieokreśloną"},
        {"18.95, 0.1, 0, 50.35, 0, nan", "liczbę nieskończoną albo nieokreśloną"},
        {"18.95, 0.1, 0, inf, 0, -0.1", "liczbę nieskończoną albo nieokreśloną"},
        {"18.95, 1e-300, 0, 50.35, 0, -0.1", "oczko siatki ma mniej niż 0,000001°"},
        {"18.95, 0.1, 0, 50.35, 0, -1e-300", "oczko siatki ma mniej niż 0,000001°"},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.geoTransform);
        const std::string vrt = MakeVrt(dir, "gt" + std::to_string(k++) + ".vrt", c.geoTransform);
        const std::string text = Refusal({vrt, gsf, std::nullopt, 1});
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(test::ReadFile(gsf), "old");
    }
    // The same VRT with a usable geotransform converts: the refusals are the numbers'.
    const std::string good = MakeVrt(dir, "good.vrt", "18.95, 0.1, 0, 50.35, 0, -0.1");
    EXPECT_EQ(Refusal({good, gsf, std::nullopt, 1}), "<converted>");
    EXPECT_EQ(test::ReadFile(gsf).substr(0, 20), "50\r\n19\r\n50.3\r\n19.4\r\n");
}

// A node beyond the file's range is named with its own number, whole; a
// raster without any value is no grid.
TEST(GridConverter, NodeValuesOutOfRangeOrMissingEverywhereAreRefused) {
    test::TempDir dir;
    const double gt[6] = {18.95, 0.1, 0, 50.35, 0, -0.1};
    const std::string gsf = dir.File("kept.gsf");
    test::WriteFile(gsf, "old");
    const std::string huge = MakeDoubles(dir, "huge.tif", 5, 4, 1, gt,
                                         [](int col, int row, int) { return row == 0 && col == 4 ? 1e300 : 30.0; });
    EXPECT_EQ(Refusal({huge, gsf, std::nullopt, 1}),
              huge + ": wartość węzła 1e+300 m w B 50,3, L 19,4 jest poza zakresem ±214748 m");
    const std::string negative = MakeDoubles(dir, "negative.tif", 5, 4, 1, gt, [](int col, int row, int) {
        return row == 3 && col == 0 ? -214748.5 : 30.0;
    });
    EXPECT_EQ(Refusal({negative, gsf, std::nullopt, 1}),
              negative + ": wartość węzła -214748,5 m w B 50, L 19 jest poza zakresem ±214748 m");

    const std::string empty = MakeDoubles(
        dir, "empty.tif", 50, 50, 1, gt, [](int, int, int) { return -9999.0; }, -9999.0);
    EXPECT_EQ(Refusal({empty, gsf, std::nullopt, 1}), empty + ": żaden węzeł siatki nie ma wartości");
    const std::string nans = MakeDoubles(dir, "nans.tif", 5, 4, 1, gt, [](int col, int, int) {
        return col == 4 ? 30.0 : std::numeric_limits<double>::quiet_NaN();
    });
    EXPECT_EQ(Refusal({nans, gsf, GridArea{50, 19, 50.3, 19.2}, 1}),
              nans + ": żaden węzeł siatki w tym obszarze nie ma wartości");
    EXPECT_EQ(test::ReadFile(gsf), "old");
    // One value is enough.
    EXPECT_EQ(Refusal({nans, gsf, std::nullopt, 1}), "<converted>");
}

// With several bands the summary says which one was taken and of how many.
TEST(GridConverter, TheBandTakenIsReported) {
    test::TempDir dir;
    const double gt[6] = {18.95, 0.1, 0, 50.35, 0, -0.1};
    const std::string tiff = MakeDoubles(dir, "bands.tif", 5, 4, 3, gt, [](int, int, int band) { return 10.0 * band; });
    const GridConversionSummary first = ConvertGrid({tiff, dir.File("a.gsf"), std::nullopt, 1});
    EXPECT_EQ(first.Band, 1);
    EXPECT_EQ(first.Bands, 3);
    const GridConversionSummary third = ConvertGrid({tiff, dir.File("b.gsf"), std::nullopt, 3});
    EXPECT_EQ(third.Band, 3);
    EXPECT_DOUBLE_EQ(TGeoid(dir.File("b.gsf")).GetUndulation(50.1, 19.1), 30);
    EXPECT_NE(Refusal({tiff, dir.File("c.gsf"), std::nullopt, 4}).find("siatka nie ma kanału 4 (ma kanałów: 3)"),
              std::string::npos);
}

// A global grid that stores its seam column at both -180 and 180: past the
// last column comes the second, not the first again.
TEST(GridConverter, AGlobalGridWithItsSeamColumnTwiceWrapsAtTheSeam) {
    test::TempDir dir;
    // 37 node columns at -180 .. 180; column 36 repeats column 0.
    const double gt[6] = {-185, 10, 0, 65, 0, -10};
    const std::string tiff =
        MakeDoubles(dir, "seam.tif", 37, 3, 1, gt, [](int col, int row, int) { return col % 36 + 100.0 * row; });
    const std::string gsf = dir.File("cut.gsf");
    const GridConversionSummary s = ConvertGrid({tiff, gsf, GridArea{40, 170, 60, 200}, 1});
    EXPECT_EQ(s.Grid.Cols, 3);
    EXPECT_DOUBLE_EQ(s.Grid.Lmin, 170);
    EXPECT_DOUBLE_EQ(s.Grid.Lmax, 200);
    const TGeoid grid(gsf);
    const double columns[] = {35, 0, 1, 2}; // at 170, 180, 190, 200
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(grid.GetUndulation(60, 170 + 10 * k), columns[k]) << k;
        EXPECT_DOUBLE_EQ(grid.GetUndulation(40, 170 + 10 * k), 200 + columns[k]) << k;
    }
}

// Longitudes counted from Oslo (EPSG:4817) become longitudes from Greenwich.
TEST(GridConverter, APrimeMeridianOtherThanGreenwichIsTakenIntoAccount) {
    test::TempDir dir;
    const std::string tiff = MakeGeoTiff(dir, "EPSG:4817");
    const std::string gsf = dir.File("oslo.gsf");
    const GridConversionSummary s = ConvertGrid({tiff, gsf, std::nullopt, 1});
    const double oslo = 10.0 + 43.0 / 60 + 22.5 / 3600; // 10°43'22.5" east of Greenwich
    EXPECT_NEAR(s.Grid.Lmin, 19 + oslo, 1e-9);
    EXPECT_NEAR(s.Grid.Lmax, 19.4 + oslo, 1e-9);
    const TGeoid grid(gsf);
    EXPECT_NEAR(grid.GetUndulation(50.1, 19.1 + oslo), 31.12345, 1e-4);
    // An area in Greenwich longitudes cuts where it says.
    const GridConversionSummary cut = ConvertGrid({tiff, dir.File("cut.gsf"), GridArea{50, 29.8, 50.1, 29.9}, 1});
    EXPECT_NEAR(cut.Grid.Lmin, 19 + oslo, 1e-9);
}

// Nothing leaves the computer: a VRT naming a server (through GDAL's
// network file system or a plain address) is refused without one request
// reaching it, as is an input named so.
TEST(GridConverter, NoNetworkRequestIsMadeForAnyName) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string server = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/egm.tif";

    // Should a request go out, it ends soon instead of waiting for an answer.
    CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "3");
    test::TempDir dir;
    MakeGeoTiff(dir);
    const std::string gsf = dir.File("kept.gsf");
    test::WriteFile(gsf, "old");
    for (const std::string& source : {"/vsicurl/" + server, server, "/vsicurl_streaming/" + server}) {
        SCOPED_TRACE(source);
        const std::string vrt = MakeVrt(dir, "remote.vrt", "18.95, 0.1, 0, 50.35, 0, -0.1", source);
        EXPECT_NE(Refusal({vrt, gsf, std::nullopt, 1}), "<converted>");
        EXPECT_NE(Refusal({source, gsf, std::nullopt, 1}).find("a nie adresem w sieci"), std::string::npos);
    }
    EXPECT_EQ(test::ReadFile(gsf), "old");
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "a request reached the server";
    close(listener);
    CPLSetConfigOption("GDAL_HTTP_TIMEOUT", nullptr);
}

// The output is none of the files the input reads: a VRT's source reached
// through a hard link named .gsf is refused, and stays as it was.
TEST(GridConverter, TheOutputIsNoFileOfTheInputDataset) {
    test::TempDir dir;
    const std::string tiff = MakeGeoTiff(dir);
    const std::string original = test::ReadFile(tiff);
    const std::string vrt = MakeVrt(dir, "model.vrt", "18.95, 0.1, 0, 50.35, 0, -0.1");
    std::filesystem::create_hard_link(tiff, dir.File("source.gsf"));
    const std::string text = Refusal({vrt, dir.File("source.gsf"), std::nullopt, 1});
    EXPECT_EQ(text.rfind(dir.File("source.gsf") + ": to ten sam plik co ", 0), 0u) << text;
    EXPECT_NE(text.find("model.tif, z którego czyta siatka wejściowa " + vrt), std::string::npos) << text;
    EXPECT_EQ(test::ReadFile(tiff), original);
    // An output that is no grid file's name.
    const std::string other = Refusal({vrt, dir.File("copy.tif"), std::nullopt, 1});
    EXPECT_EQ(other, dir.File("copy.tif") + ": plik wyjściowy musi mieć rozszerzenie .gsf");
    EXPECT_EQ(OutputNameProblem(dir.File("x.GSF")), "");
    EXPECT_NE(OutputNameProblem(dir.File(".gsf")), "");
    EXPECT_NE(OutputNameProblem(dir.File("x.gsf.tif")), "");
}

// An input that is not a file is refused at once, saying what it is; a
// FIFO is never waited on (its writer end stays open, so a read would wait).
TEST(GridConverter, InputsThatAreNotFilesAreRefusedSayingWhatTheyAre) {
    test::TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("fifo.tif").c_str(), 0600), 0);
    const int writer = open(dir.File("fifo.tif").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    std::filesystem::create_directory(dir.File("folder.tif"));
    const struct {
        std::string input;
        std::string says;
    } cases[] = {
        {dir.File("fifo.tif"), "to nie jest plik, tylko kolejka FIFO"},
        {dir.File("folder.tif"), "to nie jest plik, tylko folder"},
        {"/dev/zero", "to nie jest plik, tylko urządzenie"},
    };
    for (const auto& c : cases) {
        auto refusal = std::async(std::launch::async, [&c, &dir] {
            return Refusal({c.input, dir.File("x.gsf"), std::nullopt, 1});
        });
        if (refusal.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "waited on " << c.input;
            close(writer); // the waiting read ends
        }
        EXPECT_EQ(refusal.get(), c.input + ": " + c.says);
    }
    close(writer);
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.gsf")));
}

// Which of folder and file stops the writing is named: a folder that takes
// no new file, a file that may not be changed in a folder that takes one.
// Run as an ordinary user (the permission bits do not stop root).
TEST(GridConverter, TheFolderOrTheFileThatMayNotBeWrittenIsNamed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the case as the user nobody";
    test::TempDir dir;
    const std::string tiff = MakeGeoTiff(dir);
    chmod(dir.Path().c_str(), 0755);
    chmod(tiff.c_str(), 0644);
    std::filesystem::create_directory(dir.File("closed"));
    test::WriteFile(dir.File("closed/open.gsf"), "old");
    chown(dir.File("closed/open.gsf").c_str(), test::kOrdinaryUser, test::kOrdinaryUser);
    chmod(dir.File("closed").c_str(), 0755); // nobody may not make files here
    std::filesystem::create_directory(dir.File("open"));
    chmod(dir.File("open").c_str(), 0777);
    test::WriteFile(dir.File("open/closed.gsf"), "old");
    chmod(dir.File("open/closed.gsf").c_str(), 0644); // root's, nobody may not write it
    const struct {
        std::string output;
        std::string says;
    } cases[] = {
        {dir.File("closed/open.gsf"), "nie można utworzyć nowego pliku w folderze " + dir.File("closed") + ": "},
        {dir.File("closed/new.gsf"), "nie można utworzyć nowego pliku w folderze " + dir.File("closed") + ": "},
        {dir.File("open/closed.gsf"), "nie można zmienić tego pliku: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const std::optional<std::string> refusal = test::TextAsOrdinaryUser([&] {
            return Refusal({tiff, c.output, std::nullopt, 1});
        });
        ASSERT_TRUE(refusal.has_value());
        const std::string& text = *refusal;
        EXPECT_EQ(text.rfind(c.output + ": " + c.says, 0), 0u) << text;
    }
    EXPECT_EQ(test::ReadFile(dir.File("closed/open.gsf")), "old");
    EXPECT_EQ(test::ReadFile(dir.File("open/closed.gsf")), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.File("closed/new.gsf")));
}

// Numbers in messages carry the decimal comma.
TEST(GridConverter, NumbersInMessagesUseTheDecimalComma) {
    EXPECT_EQ(MessageNumber(50.25), "50,25");
    EXPECT_EQ(MessageNumber(-0.0), "0");
    EXPECT_EQ(MessageNumber(19), "19");
    EXPECT_EQ(MessageNumber(1e300), "1e+300");
    EXPECT_EQ(MessageNumber(-2.5e-300), "-2,5e-300");
    EXPECT_EQ(MessageNumber(std::numeric_limits<double>::quiet_NaN()), "nieokreślona");
    test::TempDir dir;
    const std::string tiff = MakeGeoTiff(dir);
    EXPECT_NE(Refusal({tiff, dir.File("x.gsf"), GridArea{49.9, 19, 50.3, 19.4}, 1})
                  .find("obszar wykracza poza szerokości siatki 50 .. 50,3"),
              std::string::npos);
}
