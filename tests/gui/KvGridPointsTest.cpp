/*
 * Uses a grid as the storage behind a point table and checks both directions: points read from
 * cells through the column titles, and points added to the table written back as cell text. Each
 * table is set to the grid type, given the grid's adapter and, in the tests that read or add
 * points, activated before use. Grid row 0 holds titles, so point indexes start at 1 and match
 * grid rows. Other tests cover export, CSV input, a grid destroyed before its table, and the
 * grid's state in a settings file.
 */
#include "app/ControlStateStore.h"
#include "appcore/IniFile.h"
#include "pointgrid/TKvGrid.h"
#include "points/GeoPointGNSS.h"
#include "points/GeoTableGrid.h"
#include "points/TGeoTable.h"

#include "KvGridTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace satrove {
namespace {

using test::FillGrid;
using test::GridRows;

// A point table showing a grid of two points.
class KvGridPointTable : public testing::Test {
protected:
    void SetUp() override {
        // The two data rows differ on purpose: the second has a decimal comma in X and no height,
        // so reading must accept either separator and report an empty cell as NoValue.
        FillGrid(grid, {{"t    ", "t    Nr", "t    Kod", "X3  rX", "Y3  rY", "Z3  rH"},
                        {"", "1", "K1", "5700000.125", "6500000.5", "100"},
                        {"", "2", "K2", "5700010,25", "6500010", ""}});
        table.SetGeoTableType(TGeoTableType::gttKvGrid);
        table.SetKvGrid(&grid.GeoTableGrid());
        table.SetActive(true);
    }
    TKvGrid grid;
    TGeoTable table;
};

TEST_F(KvGridPointTable, ReadsThePointsOfTheGridRows) {
    EXPECT_EQ(table.Count(), 2);
    std::string nr, code;
    double x = 0, y = 0, h = 0;
    ASSERT_TRUE(table.GetNrCXYHbyIndex(2, nr, code, x, y, h));
    EXPECT_EQ(nr, "2");
    EXPECT_EQ(code, "K2");
    EXPECT_EQ(x, 5700010.25);
    EXPECT_EQ(y, 6500010.0);
    EXPECT_EQ(h, NoValue);
    // Index 3 is one past the two points, and the lookup answers false.
    EXPECT_FALSE(table.GetNrCXYHbyIndex(3, nr, code, x, y, h));

    ASSERT_TRUE(table.GetCXYHbyNr("1", code, x, y, h));
    EXPECT_EQ(code, "K1");
    EXPECT_EQ(x, 5700000.125);
    EXPECT_EQ(h, 100.0);
    // Finding a point by number also makes its row the active one.
    EXPECT_EQ(table.ActiveRow(), 1);
    EXPECT_FALSE(table.NrExists("3"));
}

TEST_F(KvGridPointTable, FindsTheNearestPoint) {
    std::string nr, code;
    double x = 0, y = 0, h = 0;
    // The query shares its second coordinate with point 2 and differs by 5700010.25 - 5700009.25 =
    // 1 in the first, so the distance is exactly 1. The search also leaves the table's index on
    // the point it found.
    const double d = table.GetNrCXYHnearestToXY(5700009.25, 6500010, nr, code, x, y, h);
    EXPECT_DOUBLE_EQ(d, 1.0);
    EXPECT_EQ(nr, "2");
    EXPECT_EQ(table.Index(), 2);
}

TEST_F(KvGridPointTable, AddedPointsLandInTheCellsWithThreeDecimals) {
    // The value -0.0001 rounds to zero at three decimals and must be written as "0.000", without a
    // minus sign.
    table.AddPoint("3", "K3", 5700020.5, -0.0001, 0.0);
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(GridRows(grid)[3], QStringList({"", "3", "K3", "5700020.500", "0.000", "0.000"}));
    EXPECT_EQ(table.Count(), 3);
    EXPECT_TRUE(table.NrExists("3"));
    EXPECT_EQ(table.ActiveRow(), 3);
    // The grid shows the new cells in its own format.
    EXPECT_EQ(grid.DspStr(3, 3), "5700020,500");
}

TEST_F(KvGridPointTable, ExportsThePointsOfTheGrid) {
    test::TempDir dir;
    const std::string path = dir.File("points.txt");
    ASSERT_TRUE(table.ExportFile(path));
    // The fields are number, X, Y, height and code, split by tabs. Point 2 has no height, so
    // NoValue itself is written out as a 1 followed by twenty zeros.
    EXPECT_EQ(test::ReadFile(path), "1\t5700000.125\t6500000.500\t100.000\tK1\r\n"
                                    "2\t5700010.250\t6500010.000\t100000000000000000000.000\tK2\r\n");
}

TEST(KvGridPoints, ColumnsAreFoundByTheirAlternativeTitlesAndMissingOnesAreSkipped) {
    TKvGrid grid;
    FillGrid(grid, {{"t    ", "t    numer", "t    KOD", "f3   x", "f3   y", "f3   z"}, {"", "", "", "", "", ""}});
    TGeoTable table;
    table.SetGeoTableType(TGeoTableType::gttKvGrid);
    table.SetKvGrid(&grid.GeoTableGrid());
    table.SetActive(true);
    table.AddPoint("A", "B", 1, 2, 3);
    std::string nr, code;
    double x = 0, y = 0, h = 0;
    ASSERT_TRUE(table.GetCXYHbyNr("A", code, x, y, h));
    EXPECT_EQ(code, "B");
    EXPECT_EQ(h, 3.0);

    // This grid has no code, Y or height column. Adding a point drops those values, and reading it
    // back gives an empty code and NoValue for Y.
    TKvGrid narrow;
    FillGrid(narrow, {{"t    ", "t    No", "X3   X"}, {"", "", ""}});
    table.SetKvGrid(&narrow.GeoTableGrid());
    table.AddPoint("7", "ignored", 10, 20, 30);
    EXPECT_EQ(GridRows(narrow)[1], QStringList({"", "7", "10.000"}));
    ASSERT_TRUE(table.GetCXYHbyNr("7", code, x, y, h));
    EXPECT_EQ(code, "");
    EXPECT_EQ(y, NoValue);
}

TEST(KvGridPoints, AGridReadFromCsvServesAsAPointTable) {
    test::TempDir dir;
    const std::string path = dir.File("grid.csv");
    // The last data row ends before the code column, so its missing cell must read as empty text.
    test::WriteFile(path, "t    ;t    Nr;X3  rX;Y3  rY;Z3  rH;t    Kod\r\n"
                          ";101;5700000.12;6500000.34;;PKT\r\n"
                          ";102;5700001;6500001;12.5\r\n");
    TKvGrid grid;
    ASSERT_TRUE(grid.ReadCSV(QString::fromStdString(path)));
    TGeoTable table;
    table.SetGeoTableType(TGeoTableType::gttKvGrid);
    table.SetKvGrid(&grid.GeoTableGrid());
    table.SetActive(true);
    EXPECT_EQ(table.Count(), 2);
    std::string code;
    double x = 0, y = 0, h = 0;
    ASSERT_TRUE(table.GetCXYHbyNr("102", code, x, y, h));
    EXPECT_EQ(h, 12.5);
    EXPECT_EQ(code, "");
}

TEST(KvGridPoints, AGridThatGoesAwayUnbindsItsTables) {
    TGeoTable table;
    table.SetGeoTableType(TGeoTableType::gttKvGrid);
    {
        // The inner scope destroys the grid while the table still lives; the table must then hold
        // a null grid and not a dangling pointer.
        auto grid = std::make_unique<TKvGrid>();
        table.SetKvGrid(&grid->GeoTableGrid());
        table.SetActive(true);
        EXPECT_EQ(table.Count(), grid->rowCount() - 1);
    }
    EXPECT_EQ(table.KvGrid(), nullptr);
}

TEST(KvGridPoints, RowNumbersDoNotMakeARowFull) {
    TKvGrid grid;
    FillGrid(grid, {{"t    ", "t    Nr"}, {"1", ""}, {"2", ""}});
    TGeoTableGrid& cells = grid.GeoTableGrid();
    EXPECT_FALSE(cells.RowIsEmpty(1));
    grid.SetRowIndexDisplay(true);
    // Once column 0 shows row numbers, its texts "1" and "2" no longer count as content, though
    // the stored text stays readable.
    EXPECT_TRUE(cells.RowIsEmpty(1));
    EXPECT_EQ(cells.Cell(0, 2), "2");
    cells.SetCell(1, 2, "Ząb");
    EXPECT_EQ(grid.Cells(1, 2), "Ząb");
}

TEST(KvGridSettings, TheGridStateRoundTripsThroughTheSettingsFile) {
    test::TempDir dir;
    TIniFile ini(dir.File("satrove.ini"));
    TKvGrid grid;
    grid.setObjectName("KvGridPunkty");
    // The texts include quotes, a semicolon and an equals sign, so the round trip also covers
    // characters that could upset a settings format.
    FillGrid(grid, {{"t    ", "t    Nr", "t   lOpis"}, {"", "1", "słup \"stary\""}, {"", "2;3", ""}, {"", "", "x=y"}});
    SaveControlState(ini, &grid);

    TKvGrid restored;
    restored.setObjectName("KvGridPunkty");
    LoadControlState(ini, &restored);
    EXPECT_EQ(GridRows(restored), GridRows(grid));
}

} // namespace
} // namespace satrove
