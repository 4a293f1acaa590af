/*
 * Drives the grid through its methods, without keys, and checks its titles, cell formats, row and
 * column changes, row marks, emptiness rules and drawing. Most row tests share a fixture of five
 * lettered rows: they set the current cell, call one operation, then compare whole columns, so a
 * misplaced row shows up at once. Row operations work on the current row, and the marks are kept
 * apart from the cell texts but must travel with their rows. The drawing tests compare display
 * text, alignment and real pixels.
 */
#include "app/ControlStateStore.h"
#include "pointgrid/TKvGrid.h"
#include "pointgrid/TKvGridDelegate.h"

#include "KvGridTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace satrove {
namespace {

using test::FillGrid;
using test::GridRows;

// Five data rows A..E under a title row; column 0 holds the row's letter in
// lower case so that row moves are visible there too.
class KvGridRows : public testing::Test {
protected:
    void SetUp() override {
        FillGrid(grid, {{"t    ", "t    Nr", "t    Kod"},
                        {"a", "A1", "A2"},
                        {"b", "B1", "B2"},
                        {"c", "C1", "C2"},
                        {"d", "D1", "D2"},
                        {"e", "E1", "E2"}});
    }
    // Starts at row 1, so the lists compared in the tests hold data rows only and never the title.
    QStringList Column(int col) const {
        QStringList cells;
        for (int row = 1; row < grid.rowCount(); ++row)
            cells << grid.Cells(col, row);
        return cells;
    }
    TKvGrid grid;
};

TEST(KvGrid, ANewGridGivesEveryTitleTheTextPrefix) {
    // The constructor takes rows before columns, unlike Cells. The current cell starts at 1, 1,
    // past the title row and the fixed column.
    TKvGrid grid(3, 4);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.Naglowek(), QStringList({"t    ", "t    ", "t    ", "t    "}));
    EXPECT_TRUE(grid.IsEmpty());
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
}

TEST(KvGrid, ItsClassNameIsTheOneTheSettingsStoreKnows) {
    TKvGrid grid;
    EXPECT_STREQ(grid.metaObject()->className(), "satrove::TKvGrid");
    EXPECT_EQ(ControlKindOf(&grid), ControlKind::Grid);
}

TEST(KvGrid, NaglowekReplacesTheTitleRowAndGrowsTheGrid) {
    TKvGrid grid(2, 3);
    grid.SetNaglowek({"t    A", "t    B", "t    C", "t    D"});
    EXPECT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.DspStr(3, 0), "D");
    // A shorter list blanks the remaining titles but does not shrink the grid: four columns stay,
    // three of them with empty titles.
    grid.SetNaglowek({"X3  rX"});
    EXPECT_EQ(grid.Naglowek(), QStringList({"X3  rX", "", "", ""}));
}

TEST(KvGrid, DspStrShowsTitlesAndFormattedNumbersWithTheRegionalSeparator) {
    TKvGrid grid;
    // The same text "12.5" stands under a number title and a text title. The first shows as
    // "12,500", the second unchanged, while 7.5 under the "i" title is rounded to "8".
    FillGrid(grid, {{"t    ", "X3  rX", "i    Nr", "t    Opis"}, {"", "12.5", "7.5", "12.5"}, {"", "", "", ""}});
    EXPECT_EQ(grid.DspStr(1, 0), "X");
    EXPECT_EQ(grid.DspStr(3, 0), "Opis");
    // The tests run under a Polish locale, whose decimal separator is a comma.
    EXPECT_EQ(grid.DspStr(1, 1), "12,500");
    EXPECT_EQ(grid.DspStr(2, 1), "8");
    EXPECT_EQ(grid.DspStr(3, 1), "12.5");
    EXPECT_EQ(grid.DspStr(1, 2), "");
}

TEST(KvGrid, ColIndexByTitleIgnoresCaseAndFormatCharacters) {
    TKvGrid grid;
    FillGrid(grid, {{"t    ", "t    Numer", "X3  rX", "t    Łąka", "t    x"}, {"", "", "", "", ""}});
    EXPECT_EQ(grid.ColIndexByTitle("numer"), 1);
    EXPECT_EQ(grid.ColIndexByTitle("NUMER"), 1);
    // Columns 2 and 4 both show a title equal to "x" when case is ignored, and the leftmost one
    // wins. The raw title with its format characters does not match, as the check for "X3  rX"
    // shows.
    EXPECT_EQ(grid.ColIndexByTitle("x"), 2);
    EXPECT_EQ(grid.ColIndexByTitle("ŁĄKA"), 3);
    EXPECT_EQ(grid.ColIndexByTitle("X3  rX"), -1);
    EXPECT_EQ(grid.ColIndexByTitle("Nr"), -1);
}

TEST(KvGrid, SetCellByTitleWritesIntoTheTitledColumn) {
    TKvGrid grid;
    FillGrid(grid, {{"t    ", "t    Nr", "t    Kod"}, {"", "", ""}, {"", "", ""}});
    grid.setCurrentCell(2, 1);
    // Row -1 stands for the current row, so "K7" goes to row 2.
    EXPECT_TRUE(grid.SetCellByTitle(-1, "kod", "K7"));
    EXPECT_TRUE(grid.SetCellByTitle(1, "Nr", "12"));
    EXPECT_FALSE(grid.SetCellByTitle(1, "X", "1"));
    EXPECT_EQ(grid.Cells(2, 2), "K7");
    EXPECT_EQ(grid.Cells(1, 1), "12");
}

TEST_F(KvGridRows, InsRowInsertsAnEmptyCurrentRowAndTellsSo) {
    QSignalSpy inserted(&grid, &TKvGrid::OnInsRow);
    // The new row takes index 2 and pushes B down to 3, while the current cell keeps its row and
    // column.
    grid.setCurrentCell(2, 2);
    grid.InsRow();
    EXPECT_EQ(Column(1), QStringList({"A1", "", "B1", "C1", "D1", "E1"}));
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentColumn(), 2);
    ASSERT_EQ(inserted.count(), 1);
    // The signal's argument is the grid that sent it.
    EXPECT_EQ(inserted.at(0).at(0).value<QObject*>(), &grid);
}

TEST_F(KvGridRows, DupeRowCopiesTheFormerCurrentRowWithItsMark) {
    // The mark on C at row 3 must end up on both copies, rows 3 and 4.
    grid.SelectRow(3);
    grid.setCurrentCell(3, 1);
    grid.DupeRow();
    EXPECT_EQ(Column(1), QStringList({"A1", "B1", "C1", "C1", "D1", "E1"}));
    EXPECT_EQ(Column(0), QStringList({"a", "b", "c", "c", "d", "e"}));
    EXPECT_TRUE(grid.RowSelected(3));
    EXPECT_TRUE(grid.RowSelected(4));
    EXPECT_EQ(grid.currentRow(), 3);
}

TEST_F(KvGridRows, DelRowRemovesTheRowAndKeepsTheMarksOfTheOthers) {
    QSignalSpy deleted(&grid, &TKvGrid::OnDelRow);
    // The mark is on D at row 4. Deleting row 2 shifts D to row 3, and the mark has to follow it
    // there, or a different row would become selected.
    grid.SelectRow(4);
    grid.setCurrentCell(2, 1);
    grid.DelRow();
    EXPECT_EQ(Column(1), QStringList({"A1", "C1", "D1", "E1"}));
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_TRUE(grid.RowSelected(3));
    EXPECT_EQ(grid.SelectedRowCount(), 1);
    EXPECT_EQ(deleted.count(), 1);
}

TEST_F(KvGridRows, DelRowOfTheLastRowMakesTheNewLastRowCurrent) {
    grid.setCurrentCell(5, 2);
    grid.DelRow();
    EXPECT_EQ(grid.rowCount(), 5);
    // Row 5 no longer exists, so the current row falls back to 4, the new last row.
    EXPECT_EQ(grid.currentRow(), 4);
    EXPECT_EQ(grid.currentColumn(), 2);
}

TEST(KvGrid, DelRowOnAGridOfTwoRowsOnlyEmptiesTheRow) {
    TKvGrid grid;
    FillGrid(grid, {{"t    ", "t    Nr"}, {"x", "1"}});
    grid.SelectRow(1);
    QSignalSpy deleted(&grid, &TKvGrid::OnDelRow);
    grid.setCurrentCell(1, 1);
    // One data row is the least the grid keeps. The row is emptied, column 0 and its mark
    // included, and no deletion is signalled because the row count did not change.
    grid.DelRow();
    EXPECT_EQ(grid.rowCount(), 2);
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(GridRows(grid), (std::vector<QStringList>{{"t    ", "t    Nr"}, {"", ""}}));
    EXPECT_FALSE(grid.RowSelected(1));
    EXPECT_EQ(deleted.count(), 0);
}

TEST_F(KvGridRows, ClearRowEmptiesOnlyTheCurrentRow) {
    grid.SelectRow(2);
    grid.setCurrentCell(2, 1);
    grid.ClearRow();
    EXPECT_EQ(Column(1), QStringList({"A1", "", "C1", "D1", "E1"}));
    EXPECT_EQ(Column(0), QStringList({"a", "", "c", "d", "e"}));
    EXPECT_FALSE(grid.RowSelected(2));
    EXPECT_EQ(grid.rowCount(), 6);
}

TEST_F(KvGridRows, InsColMovesCellsAndWidthsRight) {
    // Distinct widths make the shift visible: 50 moves from column 1 to 2 and 90 from column 2 to
    // 3.
    grid.setColumnWidth(1, 50);
    grid.setColumnWidth(2, 90);
    grid.setCurrentCell(1, 1);
    grid.InsCol("X3  rX");
    EXPECT_EQ(grid.Naglowek(), QStringList({"t    ", "X3  rX", "t    Nr", "t    Kod"}));
    EXPECT_EQ(Column(1), QStringList({"", "", "", "", ""}));
    EXPECT_EQ(Column(2), QStringList({"A1", "B1", "C1", "D1", "E1"}));
    EXPECT_EQ(grid.columnWidth(2), 50);
    EXPECT_EQ(grid.columnWidth(3), 90);
    EXPECT_EQ(grid.currentColumn(), 1);
}

TEST_F(KvGridRows, DupeColCopiesTheCurrentColumnTitleIncluded) {
    grid.setCurrentCell(1, 2);
    grid.DupeCol();
    EXPECT_EQ(grid.Naglowek(), QStringList({"t    ", "t    Nr", "t    Kod", "t    Kod"}));
    EXPECT_EQ(Column(2), Column(3));
}

TEST_F(KvGridRows, DelColRemovesTheColumnWithItsWidth) {
    grid.setColumnWidth(2, 90);
    grid.setCurrentCell(3, 1);
    grid.DelCol();
    EXPECT_EQ(grid.Naglowek(), QStringList({"t    ", "t    Kod"}));
    EXPECT_EQ(Column(1), QStringList({"A2", "B2", "C2", "D2", "E2"}));
    // The former column 2 is now column 1 and brings its width of 90 with it.
    EXPECT_EQ(grid.columnWidth(1), 90);
}

TEST(KvGrid, DelColOnASingleColumnOnlyEmptiesIt) {
    TKvGrid grid;
    FillGrid(grid, {{"t    Nr"}, {"1"}, {"2"}});
    // With no fixed columns, the single column 0 can be the current one. Deleting it empties the
    // title as well as the data, but keeps the column.
    grid.SetFixedCols(0);
    grid.setCurrentCell(1, 0);
    grid.DelCol();
    EXPECT_EQ(grid.columnCount(), 1);
    EXPECT_EQ(GridRows(grid), (std::vector<QStringList>{{""}, {""}, {""}}));
}

TEST_F(KvGridRows, ClearGridKeepsTheTitlesAndOneEmptyRow) {
    grid.SelectAllRows();
    grid.ClearGrid();
    // Besides the titles, one blank data row stays, so the grid does not shrink to its title row
    // alone.
    EXPECT_EQ(GridRows(grid), (std::vector<QStringList>{{"t    ", "t    Nr", "t    Kod"}, {"", "", ""}}));
    EXPECT_EQ(grid.SelectedRowCount(), 0);
    EXPECT_TRUE(grid.IsEmpty());
}

TEST_F(KvGridRows, RowMarksFollowTheOperationsOverAllRows) {
    grid.setCurrentCell(3, 1);
    grid.SelectRow();
    EXPECT_TRUE(grid.RowSelected(-1));
    EXPECT_TRUE(grid.RowSelected(3));
    // Row 3 is already marked, so inverting row 1 gives two marks. Inverting all five data rows
    // then leaves 2, 4 and 5, which makes three. The title row is never marked, even when all rows
    // are selected.
    grid.InvertRowSelection(1);
    EXPECT_EQ(grid.SelectedRowCount(), 2);
    grid.InvertRowsSelection();
    EXPECT_EQ(grid.SelectedRowCount(), 3);
    EXPECT_FALSE(grid.RowSelected(1));
    EXPECT_FALSE(grid.RowSelected(3));
    grid.SelectAllRows();
    EXPECT_EQ(grid.SelectedRowCount(), 5);
    EXPECT_FALSE(grid.RowSelected(0));
    grid.DeselectRow(2);
    EXPECT_EQ(grid.SelectedRowCount(), 4);
    grid.DeselectAllRows();
    EXPECT_EQ(grid.SelectedRowCount(), 0);
    // The marks never touch the texts.
    EXPECT_EQ(Column(0), QStringList({"a", "b", "c", "d", "e"}));
}

TEST(KvGrid, GoTo1stEmptyRowFindsTheRowAfterTheLastFilledOne) {
    TKvGrid grid;
    // Rows 1 and 3 are filled and row 2 is a gap. The search skips the gap and stops at row 4,
    // just after the last filled row.
    FillGrid(grid, {{"t    ", "t    Nr"}, {"", "1"}, {"", ""}, {"", "3"}, {"", ""}, {"", ""}});
    EXPECT_TRUE(grid.GoTo1stEmptyRow(false));
    EXPECT_EQ(grid.currentRow(), 4);

    grid.SetCells(1, 5, "5");
    // With row 5 filled, nothing is free below it. The argument false reports failure and adds
    // nothing; true appends row 6 and makes it current.
    EXPECT_FALSE(grid.GoTo1stEmptyRow(false));
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_TRUE(grid.GoTo1stEmptyRow(true));
    EXPECT_EQ(grid.rowCount(), 7);
    EXPECT_EQ(grid.currentRow(), 6);
}

TEST(KvGrid, GoTo1stEmptyRowIgnoresRowNumbersInColumnZero) {
    TKvGrid grid;
    FillGrid(grid, {{"t    ", "t    Nr"}, {"1", ""}, {"2", ""}, {"", ""}});
    EXPECT_TRUE(grid.GoTo1stEmptyRow(false));
    EXPECT_EQ(grid.currentRow(), 3);
    // Until this call, the numbers in column 0 count as content and the first free row is 3.
    // Afterwards they are only labels, so row 1 is free.
    grid.SetRowIndexDisplay(true);
    EXPECT_TRUE(grid.GoTo1stEmptyRow(false));
    EXPECT_EQ(grid.currentRow(), 1);
}

TEST(KvGrid, IsEmptyLooksOnlyAtCellsOutsideTheFixedRowsAndColumns) {
    TKvGrid grid;
    FillGrid(grid, {{"t    ", "t    Nr"}, {"1", ""}, {"2", ""}});
    EXPECT_TRUE(grid.IsEmpty());
    grid.SetCells(1, 2, "x");
    EXPECT_FALSE(grid.IsEmpty());
    // Column 0 is no longer fixed, so its texts "1" and "2" now count, and the grid is not empty
    // even with column 1 blank.
    grid.SetFixedCols(0);
    grid.SetCells(1, 2, "");
    EXPECT_FALSE(grid.IsEmpty());
}

TEST(KvGrid, CellsDrawRowNumbersAndAlignByTheirTitle) {
    TKvGrid grid;
    // The letter just before the caption sets the alignment: "l" left and "c" centre. A title with
    // a blank there gives right alignment, and title cells themselves are centred.
    FillGrid(grid, {{"t    ", "X3  lX", "t   cKod", "t    Nr"}, {"q", "12.5", "K", "1"}});
    EXPECT_EQ(grid.CellDrawText(0, 1), "q");
    grid.SetRowIndexDisplay(true);
    EXPECT_EQ(grid.CellDrawText(0, 1), "1");
    EXPECT_EQ(grid.CellDrawText(1, 1), "12,500");
    EXPECT_EQ(grid.CellDrawText(1, 0), "X");
    EXPECT_EQ(grid.CellAlignment(1, 0), Qt::AlignHCenter);
    EXPECT_EQ(grid.CellAlignment(1, 1), Qt::AlignLeft);
    EXPECT_EQ(grid.CellAlignment(2, 1), Qt::AlignHCenter);
    EXPECT_EQ(grid.CellAlignment(3, 1), Qt::AlignRight);
}

TEST(KvGrid, DrawingFillsTheMarkOfASelectedRowAndReportsEveryCell) {
    TKvGrid grid;
    FillGrid(grid, {{"t    ", "t    Nr"}, {"", "1"}, {"", "2"}});
    grid.resize(300, 200);
    grid.SelectRow(2);
    grid.SetRowSelectionDisplayMode(3);
    QRect markRect;
    int drawn = 0;
    QObject::connect(&grid, &TKvGrid::OnDrawCell, [&](QPainter*, int col, int row, const QRect& rect) {
        ++drawn;
        // Remembers where the mark cell was painted, so the pixel checks below look at the same
        // place as the drawing code.
        if (col == 0 && row == 2)
            markRect = rect;
    });
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QImage image = grid.viewport()->grab().toImage();
    // Three rows of two columns make six cells. The limit is a minimum because showing and
    // grabbing may each paint them.
    EXPECT_GE(drawn, 6);
    ASSERT_TRUE(markRect.isValid());
    EXPECT_EQ(markRect, grid.visualRect(grid.model()->index(2, 0)));
    // Column 0 holds no text in this row, so the centre pixel shows the fill alone.
    EXPECT_EQ(image.pixelColor(markRect.center()), QColor(0, 128, 0));
    const QRect unmarked = grid.visualRect(grid.model()->index(1, 0));
    EXPECT_NE(image.pixelColor(unmarked.center()), QColor(0, 128, 0));

    // Mode 0 turns the fill off while row 2 stays selected.
    grid.SetRowSelectionDisplayMode(0);
    const QImage plain = grid.viewport()->grab().toImage();
    EXPECT_NE(plain.pixelColor(markRect.center()), QColor(0, 128, 0));
}

TEST(KvGrid, MarkColoursFollowTheDisplayMode) {
    const QPalette palette;
    // Mode 0 gives an invalid colour, which stands for no mark at all.
    EXPECT_FALSE(TKvGridDelegate::MarkColor(0, palette).isValid());
    EXPECT_EQ(TKvGridDelegate::MarkColor(1, palette), palette.color(QPalette::Dark));
    EXPECT_EQ(TKvGridDelegate::MarkColor(2, palette), QColor(255, 0, 0));
    EXPECT_EQ(TKvGridDelegate::MarkColor(3, palette), QColor(0, 128, 0));
}

} // namespace
} // namespace satrove
