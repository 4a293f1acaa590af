// The point table over a grid of cells, through a small in-memory grid.

#include "TestSupport.h"
#include "points/GeoTableGrid.h"
#include "points/TGeoTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace satrove {
namespace {

// Titles carry five format characters before the shown title, as in the grid control.
class FakeGrid : public TGeoTableGrid {
public:
    // The first row holds the titles and must be present, since the width of the grid is taken
    // from it.
    explicit FakeGrid(std::vector<std::vector<std::string>> rows) : FRows(std::move(rows)) {}

    int RowCount() const override { return static_cast<int>(FRows.size()); }
    void SetRowCount(int rows) override {
        // Added rows get as many empty cells as the title row has, and existing rows keep their
        // content.
        FRows.resize(static_cast<std::size_t>(rows), std::vector<std::string>(FRows.front().size()));
    }
    // Compares without regard to case and over the full length, so X finds the cell "X3  rX" but
    // not a longer title that starts the same way. The leftmost match wins, and -1 means there is
    // none.
    int ColIndexByTitle(const std::string& title) const override {
        for (std::size_t c = 0; c < FRows.front().size(); ++c) {
            const std::string& cell = FRows.front()[c];
            const std::string shown = cell.size() > 5 ? cell.substr(5) : std::string();
            if (std::equal(shown.begin(), shown.end(), title.begin(), title.end(),
                           [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
                return static_cast<int>(c);
        }
        return -1;
    }
    // at() throws on a position outside the grid, so a table that steps too far fails the test
    // instead of reading foreign memory.
    std::string Cell(int col, int row) const override { return FRows.at(row).at(col); }
    void SetCell(int col, int row, const std::string& text) override { FRows.at(row).at(col) = text; }
    bool RowIsEmpty(int row) const override {
        const auto& cells = FRows.at(row);
        return std::all_of(cells.begin(), cells.end(), [](const std::string& s) { return s.empty(); });
    }

    std::vector<std::vector<std::string>> FRows;
};

class GridKind : public ::testing::Test {
protected:
    void SetUp() override {
        // Row 0 holds the titles, so grid row n is table position n. The data mix a decimal comma
        // with a decimal point, leave one height empty and use the number A twice, and the tests
        // below rely on each of these.
        grid = std::make_unique<FakeGrid>(std::vector<std::vector<std::string>>{
            {"t    numer", "X3  rX", "Y3  rY", "Z3  rz", "t    Opis"},
            {"A", "12,5", "7.25", "", "x"},
            {"B", "1", "1", "3", ""},
            {"A", "5", "5", "5", ""},
        });
        table.SetGeoTableType(TGeoTableType::gttKvGrid);
        table.SetKvGrid(grid.get());
        table.SetActive(true);
    }
    // Declared before the table and therefore destroyed after it, so the table can still reach its
    // grid while it is being torn down.
    std::unique_ptr<FakeGrid> grid;
    TGeoTable table;
};

TEST_F(GridKind, RowsReadAsPointsThroughTheirTitledColumns) {
    EXPECT_EQ(table.Count(), 3);
    // The preset shows that a column the grid does not have empties the output instead of leaving
    // the caller's old text.
    std::string nr, code = "preset";
    double x = 0, y = 0, h = 0;
    ASSERT_TRUE(table.GetNrCXYHbyIndex(1, nr, code, x, y, h));
    EXPECT_EQ(nr, "A");
    EXPECT_EQ(code, ""); // no code column
    EXPECT_EQ(x, 12.5);
    EXPECT_EQ(y, 7.25);
    EXPECT_EQ(h, NoValue); // an empty cell is a missing height, not zero
    ASSERT_TRUE(table.GetNrCXYHbyIndex(2, nr, code, x, y, h));
    EXPECT_EQ(h, 3);
    // Three data rows give the positions 1 to 3, so 4 lies just past the end.
    EXPECT_FALSE(table.GetNrCXYHbyIndex(4, nr, code, x, y, h));
}

TEST_F(GridKind, NumberLookupSetsIndexAndActiveRow) {
    std::string code;
    double x = 0, y = 0, h = 0;
    ASSERT_TRUE(table.GetCXYHbyNr("B", code, x, y, h));
    EXPECT_EQ(table.Index(), 2);
    EXPECT_EQ(table.ActiveRow(), 2);
    EXPECT_EQ(h, 3);
    // A stands in rows 1 and 3, and the search stops at the first. The active row moves back from
    // 2 to 1, so the search does not start from the current position.
    ASSERT_TRUE(table.NrExists("A"));
    EXPECT_EQ(table.ActiveRow(), 1);
    // Numbers are compared with regard to case, unlike column titles.
    EXPECT_FALSE(table.NrExists("a"));
}

TEST_F(GridKind, NearestSearchAndExportGoThroughTheCells) {
    std::string nr, code;
    double x = 0, y = 0, h = 0;
    // From (5, 4) the distance to row 3 at (5, 5) is 1, to row 2 it is 5 and to row 1 about 8.2.
    // Rows 1 and 3 share the number A, so the index is what tells them apart.
    EXPECT_EQ(table.GetNrCXYHnearestToXY(5, 4, nr, code, x, y, h), 1.0);
    EXPECT_EQ(nr, "A");
    EXPECT_EQ(table.Index(), 3);

    test::TempDir dir;
    ASSERT_TRUE(table.ExportFile(dir.File("g.csv")));
    // The missing height goes out as the NoValue number with three decimals. The last field stays
    // empty although row 1 has an x under Opis, because that column is not taken for the code.
    EXPECT_EQ(test::ReadFile(dir.File("g.csv")), "\"A\";\"12.500\";\"7.250\";\"100000000000000000000.000\";\"\"\r\n"
                                                 "\"B\";\"1.000\";\"1.000\";\"3.000\";\"\"\r\n"
                                                 "\"A\";\"5.000\";\"5.000\";\"5.000\";\"\"\r\n");
}

TEST_F(GridKind, AddPointWritesAfterTheLastFilledRowAndGrows) {
    grid->SetRowCount(6); // rows 4 and 5 empty
    // -0.0001 rounds to zero and is written without a minus sign. The code K has no column to go
    // to and is dropped, so the Opis cell stays empty.
    ASSERT_TRUE(table.AddPoint("N1", "K", -0.0001, 2.25, 3));
    EXPECT_EQ(table.ActiveRow(), 4);
    EXPECT_EQ(grid->FRows[4], (std::vector<std::string>{"N1", "0.000", "2.250", "3.000", ""}));
    ASSERT_TRUE(table.AddPoint("N2", "", 1, 1, 1));
    // N1 and N2 use up rows 4 and 5, so N3 makes the grid grow by one row: seven rows with the
    // titles, six points.
    ASSERT_TRUE(table.AddPoint("N3", "", 1, 1, 1));
    EXPECT_EQ(table.ActiveRow(), 6);
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(table.Count(), 6);
    EXPECT_FALSE(table.AddPoint("", "", 1, 1, 1));
}

TEST_F(GridKind, RecordOperationsDoNothing) {
    TGeoPointGNSS p;
    p.name = "R";
    EXPECT_FALSE(table.GetPointGNSSbyIndex(1, p));
    EXPECT_FALSE(table.AddPointGNSS(p));
    // Row 1 is a valid position, so the unchanged data below cannot be explained by an index
    // outside the table.
    table.SetIndex(1);
    table.Delete();
    table.UpdatePointGNSS(p);
    table.Clear();
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(grid->FRows[1][0], "A");
    EXPECT_TRUE(table.PointList.empty());
}

TEST_F(GridKind, FallbackTitlesAreUsed) {
    // Uses other titles for the same fields, and has both an H and a Z column to show which one
    // supplies the height.
    FakeGrid other({{"t    No", "t    Kod", "f3  rx", "f3  ry", "f3  rH", "t    Z"}, {"9", "KK", "1", "2", "3", "4"}});
    table.SetKvGrid(&other);
    std::string nr, code;
    double x = 0, y = 0, h = 0;
    ASSERT_TRUE(table.GetNrCXYHbyIndex(1, nr, code, x, y, h));
    EXPECT_EQ(nr, "9");
    EXPECT_EQ(code, "KK");
    EXPECT_EQ(h, 3); // "H" before "Z"
    // The local grid ends with this test, so the table goes back to the fixture's grid first.
    table.SetKvGrid(grid.get());
}

TEST_F(GridKind, DestroyedGridUnbindsTheTable) {
    // Destroys the grid while the table is still bound to it. The table must drop its pointer, or
    // the calls below would go through a dangling one.
    grid.reset();
    EXPECT_EQ(table.KvGrid(), nullptr);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_FALSE(table.AddPoint("1", "", 0, 0, 0));
}

TEST(GridBinding, DestroyedTableLeavesTheGridUsable) {
    FakeGrid grid({{"t    Nr"}, {"1"}});
    {
        TGeoTable table;
        table.SetKvGrid(&grid);
    }
    // The first table is gone while the grid lives on. Binding another and releasing it again
    // shows that the grid does not cling to the destroyed one.
    TGeoTable later;
    later.SetKvGrid(&grid);
    later.SetKvGrid(nullptr);
    EXPECT_EQ(later.KvGrid(), nullptr);
}

} // namespace
} // namespace satrove
