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
#include <filesystem>
#include <string>
#include <vector>

using namespace satrove;

namespace {

constexpr double kNoData = -32768;

// A 5 x 4 node GeoTIFF over B 50..50.3, L 19..19.4 (0.1 degree), nodes at
// the pixel centres, the north-eastern node without a value.
std::string MakeGeoTiff(const test::TempDir &dir, const char *srsDefinition = "EPSG:4326") {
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
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(dir.Path()))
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

    PJ_CONTEXT *context = proj_context_create();
    PJ *shift = proj_create(context, ("+proj=vgridshift +grids=" + source + " +multiplier=1").c_str());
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
