// The grid converter: a GeoTIFF made here goes through satrove-grid's
// conversion and is read back with TGeoid; the EGM96 model cut out over
// Poland is compared with PROJ's own interpolation of the same model.

#include "gridtool/GridConverter.h"
#include "geodesy/TGeoid.h"

#include "TestSupport.h"

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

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
    EXPECT_EQ(s.Cols, 4);
    EXPECT_EQ(s.Rows, 3);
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
    EXPECT_DOUBLE_EQ(s.Bmin, 50.0);
    EXPECT_NEAR(s.Bmax, 50.2, 1e-12);
    EXPECT_NEAR(s.Lmin, 19.1, 1e-12);
    EXPECT_NEAR(s.Lmax, 19.2, 1e-12);
    EXPECT_EQ(s.Cols, 1);
    EXPECT_EQ(s.Rows, 2);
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
    EXPECT_EQ(s.Cols, 3);
    EXPECT_EQ(s.Rows, 2);
    EXPECT_DOUBLE_EQ(s.Lmin, 165);
    EXPECT_DOUBLE_EQ(s.Lmax, 195);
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
        {dir.File("folder.gsf"), "to katalog"},
        {dir.File("fifo.gsf"), "to nie zwykły plik"},
        {"/dev/null", "to nie zwykły plik"},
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
