/*
 * Sends key events to a shown grid of three data rows and checks which cell becomes current, which
 * rows appear or vanish and what the cells then hold. The fixture builds and shows a fresh grid
 * for each test, and its editing helper types into the real cell editor, so Enter runs the whole
 * path from commit to the move. Several tests switch row changes off to check that the same keys
 * then leave the row count alone. Qt's own calls take row before column, while Cells and SetCells
 * take column before row.
 */
#include "pointgrid/TKvGrid.h"

#include "KvGridTestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace satrove {
namespace {

using test::FillGrid;

// Three data rows under titles; the "X" column re-formats its cells after an edit.
class KvGridKeys : public testing::Test {
protected:
    void SetUp() override {
        FillGrid(grid,
                 {{"t    ", "t    Nr", "X3z rX", "Y3  rY"}, {"", "1", "", ""}, {"", "2", "", ""}, {"", "3", "", ""}});
        grid.resize(400, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Edits a cell as the user would and finishes with the Enter key.
    void EditAndEnter(int row, int col, const QString& text) {
        // Editors closed earlier are deleted later; clear them away first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid.setCurrentCell(row, col);
        grid.edit(grid.model()->index(row, col));
        QLineEdit* editor = grid.viewport()->findChild<QLineEdit*>();
        // A fatal assertion in a helper returns only from the helper, so the calling test still
        // runs on to its own checks.
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    TKvGrid grid;
};

// The mark on row 2 moves the current row to 3. There the first F5 marks and the second unmarks
// row 3, both without moving, so only row 2 stays marked and the count is 1.
TEST_F(KvGridKeys, F5TogglesTheMarkAndMovesDownUnlessInTheLastRow) {
    grid.setCurrentCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_F5);
    EXPECT_TRUE(grid.RowSelected(2));
    EXPECT_EQ(grid.currentRow(), 3);
    QTest::keyClick(&grid, Qt::Key_F5);
    EXPECT_TRUE(grid.RowSelected(3));
    EXPECT_EQ(grid.currentRow(), 3);
    QTest::keyClick(&grid, Qt::Key_F5);
    EXPECT_FALSE(grid.RowSelected(3));
    EXPECT_EQ(grid.SelectedRowCount(), 1);
}

TEST_F(KvGridKeys, DownInTheLastRowAddsARowOnlyWhenRowsMayChange) {
    grid.setCurrentCell(3, 2);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.currentRow(), 4);
    EXPECT_EQ(grid.currentColumn(), 2);

    grid.SetRowCountChanging(false);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.currentRow(), 4);
}

TEST_F(KvGridKeys, DownElsewhereOnlyMoves) {
    grid.setCurrentCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.currentRow(), 2);
}

TEST_F(KvGridKeys, CtrlWInsertsAndCtrlKDeletesTheCurrentRow) {
    QSignalSpy inserted(&grid, &TKvGrid::OnInsRow);
    QSignalSpy deleted(&grid, &TKvGrid::OnDelRow);
    grid.setCurrentCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.Cells(1, 2), "");
    // The row that held "2" has moved from index 2 to 3, which is why the delete below first makes
    // row 3 current.
    EXPECT_EQ(grid.Cells(1, 3), "2");
    EXPECT_EQ(inserted.count(), 1);

    grid.setCurrentCell(3, 1);
    QTest::keyClick(&grid, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.Cells(1, 3), "3");
    EXPECT_EQ(deleted.count(), 1);
}

TEST_F(KvGridKeys, CtrlWAndCtrlKDoNothingWhenRowsMayNotChange) {
    grid.SetRowCountChanging(false);
    grid.setCurrentCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.Cells(1, 2), "2");
}

TEST_F(KvGridKeys, EnterWhileEditingMovesToTheNextColumn) {
    EditAndEnter(1, 1, "10");
    EXPECT_EQ(grid.Cells(1, 1), "10");
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 2);
    // These fields still name the edited cell, row 1 and column 1, although the current cell has
    // already moved on to column 2.
    EXPECT_EQ(grid.fRow, 1);
    EXPECT_EQ(grid.fCol, 1);
}

TEST_F(KvGridKeys, EnterInTheLastColumnMovesToColumnOneOfTheNextRow) {
    EditAndEnter(1, 3, "7");
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentColumn(), 1);
}

TEST_F(KvGridKeys, EnterInTheLastCellAddsARowWhenRowsMayChange) {
    EditAndEnter(3, 3, "7");
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.currentRow(), 4);
    EXPECT_EQ(grid.currentColumn(), 1);
}

TEST_F(KvGridKeys, EnterInTheLastCellStaysInTheRowWhenRowsMayNotChange) {
    grid.SetRowCountChanging(false);
    EditAndEnter(3, 3, "7");
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.currentRow(), 3);
    // With no next row to enter, the column still wraps from 3 to 1.
    EXPECT_EQ(grid.currentColumn(), 1);
}

TEST_F(KvGridKeys, AnEditedCellOfAReformattingColumnTakesItsShownForm) {
    EditAndEnter(1, 2, "12.5");
    // Moving on from the cell re-formats it, with the regional separator.
    EXPECT_EQ(grid.Cells(2, 1), "12,500");
    // A column without "z" keeps what was typed.
    EditAndEnter(1, 3, "7.25");
    EXPECT_EQ(grid.Cells(3, 1), "7.25");
}

TEST_F(KvGridKeys, UpdateColAppliesAPendingReformatting) {
    grid.SetCells(2, 2, "3.14159");
    // A direct SetCells is not an edit by the user, so the test notes the edit itself before
    // UpdateCol. The value 3.14159 then becomes "3,142", and neither the current cell nor the
    // enabled state of updates is left changed.
    grid.NoteEdited(2, 2);
    grid.setCurrentCell(2, 2);
    grid.UpdateCol(2);
    EXPECT_EQ(grid.Cells(2, 2), "3,142");
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentColumn(), 2);
    EXPECT_TRUE(grid.updatesEnabled());
}

TEST_F(KvGridKeys, FixedCellsCannotBeEditedOrReachedWithTheKeys) {
    grid.setCurrentCell(1, 1);
    grid.edit(grid.model()->index(0, 1));
    // No line edit under the viewport means that no editor was opened for the title cell.
    EXPECT_EQ(grid.viewport()->findChild<QLineEdit*>(), nullptr);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.currentRow(), 1);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.currentColumn(), 1);
    EXPECT_EQ(grid.Cells(1, 0), "t    Nr");
}

} // namespace
} // namespace satrove
