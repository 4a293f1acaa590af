/*
 * Checks that the state of a window's controls survives a trip through an ini file, and what
 * damaged or incomplete files do to it. A control's exact class name gives its kind. Simple
 * controls share a section per kind with the object name as key, while a memo or a grid has a
 * section named after the object itself. The tests compare the bytes of the file after saving, or
 * the controls after loading, in a temporary folder of their own. The table-driven part restores a
 * plain table widget, which is registered as a grid just for the time of the load.
 */
#include "app/ControlStateStore.h"

#include "TestSupport.h"
#include "app/TFilenameEdit.h"
#include "app/TValEdit.h"
#include "pointgrid/TKvGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>

namespace satrove {
namespace {

// A check box of a class the store does not know.
class TOwnCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
};

// A window with one control of every kind.
struct Controls {
    // Parent of all the controls below, so it must be declared first: it is built before them and
    // deletes them when the struct goes. The raw pointers are not valid any longer than that.
    QWidget window;
    QCheckBox* check = new QCheckBox(&window);
    QRadioButton* radio = new QRadioButton(&window);
    QLineEdit* edit = new QLineEdit(&window);
    TValEdit* valEdit = new TValEdit(&window);
    TFilenameEdit* fileEdit = new TFilenameEdit(&window);
    QComboBox* combo = new QComboBox(&window);
    QSpinBox* spin = new QSpinBox(&window);
    QAction* action = new QAction(&window);
    QPlainTextEdit* memo = new QPlainTextEdit(&window);
    TKvGrid* grid = new TKvGrid(3, 3, &window);
    TOwnCheckBox* unknown = new TOwnCheckBox(&window);
    QLabel* label = new QLabel(&window);

    Controls() {
        // The object names end up in the file as keys or section names, so the expected texts
        // below depend on them letter by letter.
        check->setObjectName("CheckBoxSobota");
        radio->setObjectName("RadioButton1");
        edit->setObjectName("EditOsnSuffix");
        valEdit->setObjectName("ValEditHAnt");
        fileEdit->setObjectName("EditRawSoftwarePath");
        combo->setObjectName("ComboBoxUnits");
        // Three items, so the valid indexes are 0 to 2; a later test stores 7 to go beyond them.
        combo->addItems({"m", "ft", "yd"});
        spin->setObjectName("EditEpochCount");
        spin->setRange(1, 100);
        action->setObjectName("MenuItemGrid");
        // Actions are not checkable by default, and only a checkable one can be checked.
        action->setCheckable(true);
        memo->setObjectName("MemoNotes");
        grid->setObjectName("GridPoints");
        unknown->setObjectName("CheckBoxOwn");
        label->setObjectName("LabelTitle");
    }
    std::vector<QObject*> List() {
        // The store works through the list in this order, which also fixes the order of the
        // sections in the saved file.
        return {check, radio, edit, valEdit, fileEdit, combo, spin, action, memo, grid, unknown, label};
    }
};

TEST(ControlStateStore, KindsAreFoundByExactClassName) {
    Controls c;
    EXPECT_EQ(ControlKindOf(c.edit), ControlKind::Edit);
    EXPECT_EQ(ControlKindOf(c.valEdit), ControlKind::Edit);
    EXPECT_EQ(ControlKindOf(c.fileEdit), ControlKind::Edit);
    EXPECT_EQ(ControlKindOf(c.check), ControlKind::CheckBox);
    EXPECT_EQ(ControlKindOf(c.action), ControlKind::MenuItem);
    EXPECT_EQ(ControlKindOf(c.grid), ControlKind::Grid);
    // The class derives from QCheckBox but has a meta-object, and so a class name, of its own.
    // Inheritance does not count, only the name.
    EXPECT_EQ(ControlKindOf(c.unknown), ControlKind::None);
    EXPECT_EQ(ControlKindOf(c.label), ControlKind::None);
    EXPECT_EQ(ControlKindOf(nullptr), ControlKind::None);
}

TEST(ControlStateStore, ControlsRoundTripInTheStoredLayout) {
    test::TempDir dir;
    const std::string path = dir.File("satrove.ini");
    TIniFile ini(path);
    {
        // This window is gone before the second one is built, so the restored values can come only
        // through the ini object and not from the controls that were saved.
        Controls c;
        c.check->setChecked(true);
        c.radio->setChecked(true);
        c.edit->setText("k2");
        c.valEdit->setText("1,850");
        c.fileEdit->setText("/opt/Epokar.exe");
        c.combo->setCurrentIndex(2);
        c.spin->setValue(30);
        c.action->setChecked(true);
        // Chosen for what an ini file easily loses: an empty line, blanks at both ends and quotes
        // inside the text.
        c.memo->setPlainText("first\n\n  padded  \n\"quoted\"");
        c.grid->setRowCount(3);
        c.grid->setColumnCount(2);
        // SetCells takes the column first and then the row, the same order as the keys in the
        // file: (0, 2) is stored as "0_2", column 0 of row 2.
        c.grid->SetCells(0, 0, "tNr  ");
        c.grid->SetCells(1, 0, "Name");
        c.grid->SetCells(1, 1, "say \"hi\"");
        c.grid->SetCells(0, 2, "2");
        c.unknown->setChecked(true);
        SaveControls(ini, c.List());
    }
    // Memo lines are numbered from 0 and wrapped in quotes, with inner quotes left as they are. In
    // grid cells a quote is written as %%%034 instead, and empty cells get no key: there is no 0_1
    // and no 1_2. The check box of the unknown class and the label leave no trace.
    EXPECT_EQ(test::ReadFile(path), "[TCheckBox]\r\nCheckBoxSobota=1\r\n"
                                    "[TRadioButton]\r\nRadioButton1=1\r\n"
                                    "[TEdit]\r\nEditOsnSuffix=k2\r\nValEditHAnt=1,850\r\n"
                                    "EditRawSoftwarePath=/opt/Epokar.exe\r\n"
                                    "[TComboBox]\r\nComboBoxUnits=2\r\n"
                                    "[TSpinEdit]\r\nEditEpochCount=30\r\n"
                                    "[TMenuItem]\r\nMenuItemGrid=1\r\n"
                                    "[MemoNotes]\r\n0=\"first\"\r\n1=\"\"\r\n2=\"  padded  \"\r\n3=\"\"quoted\"\"\r\n"
                                    "[GridPoints]\r\nRowCount=3\r\nColCount=2\r\n0_0=tNr  \r\n1_0=Name\r\n"
                                    "1_1=say %%%034hi%%%034\r\n0_2=2\r\n");

    Controls restored;
    LoadControls(ini, restored.List());
    EXPECT_TRUE(restored.check->isChecked());
    EXPECT_TRUE(restored.radio->isChecked());
    EXPECT_EQ(restored.edit->text(), "k2");
    EXPECT_EQ(restored.valEdit->text(), "1,850");
    EXPECT_EQ(restored.fileEdit->text(), "/opt/Epokar.exe");
    EXPECT_EQ(restored.combo->currentIndex(), 2);
    EXPECT_EQ(restored.spin->value(), 30);
    EXPECT_TRUE(restored.action->isChecked());
    EXPECT_EQ(restored.memo->toPlainText(), "first\n\n  padded  \n\"quoted\"");
    EXPECT_EQ(restored.grid->rowCount(), 3);
    // The new grid starts with three columns, so the stored count has to shrink it.
    EXPECT_EQ(restored.grid->columnCount(), 2);
    EXPECT_EQ(restored.grid->Cells(0, 0), "tNr  ");
    EXPECT_EQ(restored.grid->Cells(1, 1), "say \"hi\"");
    EXPECT_EQ(restored.grid->Cells(0, 2), "2");
    EXPECT_EQ(restored.grid->Cells(1, 2), "");
    EXPECT_FALSE(restored.unknown->isChecked()) << "a class not in the table is not restored";
}

TEST(ControlStateStore, AHandWrittenFileRestoresAndMissingKeysLeaveControls) {
    test::TempDir dir;
    const std::string path = dir.File("satrove.ini");
    // Differs from what the store writes: names in another case, blanks around the equals sign, a
    // quoted value, a section that appears twice and a number in hexadecimal, where 0x10 is 16.
    test::WriteFile(path, "[tcheckbox]\r\ncheckboxsobota = 1\r\n"
                          "[TEdit]\r\nValEditHAnt=\"2,000\"\r\n"
                          "[TComboBox]\r\nComboBoxUnits=7\r\n"
                          "[TSpinEdit]\r\nEditEpochCount=0x10\r\n"
                          "[TCheckBox]\r\nCheckBoxOwn=1\r\n");
    TIniFile ini(path);
    Controls c;
    // Set before loading, so a control without a key can be seen to keep its value and not fall
    // back to empty.
    c.edit->setText("design");
    c.combo->setCurrentIndex(1);
    c.memo->setPlainText("kept?");
    LoadControls(ini, c.List());
    EXPECT_TRUE(c.check->isChecked());
    EXPECT_EQ(c.valEdit->text(), "2,000");
    EXPECT_EQ(c.edit->text(), "design");
    EXPECT_EQ(c.combo->currentIndex(), 1) << "an index out of range keeps the selection";
    EXPECT_EQ(c.spin->value(), 16) << "and the controls after it are still restored";
    // Its key stands in the file, but a class without a kind is passed over on loading too.
    EXPECT_FALSE(c.unknown->isChecked());
    // A memo always starts over from its section, which is missing here.
    EXPECT_EQ(c.memo->toPlainText(), "");
    EXPECT_EQ(c.grid->rowCount(), 3) << "a grid without a section is left as it is";
}

// The memo has no check here: the test above shows that it is emptied when its section is missing,
// unlike the other controls.
TEST(ControlStateStore, AnEmptyFileChangesNothing) {
    test::TempDir dir;
    const std::string path = dir.File("satrove.ini");
    test::WriteFile(path, "");
    TIniFile ini(path);
    Controls c;
    c.check->setChecked(true);
    c.spin->setValue(5);
    c.edit->setText("p2");
    LoadControls(ini, c.List());
    EXPECT_TRUE(c.check->isChecked());
    EXPECT_EQ(c.spin->value(), 5);
    EXPECT_EQ(c.edit->text(), "p2");
    // Loading only reads; it must not write sections or defaults into the file.
    EXPECT_EQ(test::ReadFile(path), "");
}

TEST(ControlStateStore, AFailingGridDoesNotStopTheOthers) {
    test::TempDir dir;
    const std::string path = dir.File("satrove.ini");
    // "many" is no number, so reading the grid fails. The grid stands first in the list below, and
    // the spin box reaching 42 proves that the failure ends with the grid.
    test::WriteFile(path, "[GridPoints]\r\nRowCount=many\r\n[TSpinEdit]\r\nEditEpochCount=42\r\n");
    TIniFile ini(path);
    Controls c;
    LoadControls(ini, {c.grid, c.spin});
    EXPECT_EQ(c.grid->rowCount(), 3);
    EXPECT_EQ(c.spin->value(), 42);
}

TEST(ControlStateStore, MemoSavedAgainReplacesItsSectionAndStopsAtTheEndMark) {
    test::TempDir dir;
    const std::string path = dir.File("satrove.ini");
    TIniFile ini(path);
    QPlainTextEdit memo;
    memo.setObjectName("MemoNotes");
    memo.setPlainText("a\nb\nc");
    SaveControlState(ini, &memo);
    memo.setPlainText("only");
    SaveControlState(ini, &memo);
    EXPECT_EQ(test::ReadFile(path), "[MemoNotes]\r\n0=\"only\"\r\n");
    memo.clear();
    SaveControlState(ini, &memo);
    // A memo without text leaves no section at all, not even an empty header.
    EXPECT_EQ(test::ReadFile(path), "");

    // Key 1 holds the end mark. Reading stops there, so neither the mark nor the line under key 2
    // reaches the memo.
    test::WriteFile(path, "[MemoNotes]\r\n0=\"x\"\r\n1=\"$!@#$!@#$\"\r\n2=\"lost\"\r\n");
    LoadControlState(ini, &memo);
    EXPECT_EQ(memo.toPlainText(), "x");
}

struct GridCase {
    const char* name;
    const char* section;
    // Indexed by row and then column, the reverse of the column_row order in the keys. At least
    // one row is needed, because the first one gives the expected column count.
    std::vector<std::vector<const char*>> cells; // rows of cells
    // Found by GoogleTest through its argument type, so a failure shows the name of the case and
    // not its raw bytes.
    friend void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }
};

class GridRestore : public testing::TestWithParam<GridCase> {};

// A plain table widget, registered as a grid, behaves as our own grid.
TEST_P(GridRestore, RestoresCellsFromTheSection) {
    // The class table is shared by the whole process, so the entry is taken back right after
    // loading. That comes before the assertions, as a failing ASSERT would return early and leave
    // it registered.
    RegisterControlClass("QTableWidget", ControlKind::Grid);
    test::TempDir dir;
    const std::string path = dir.File("satrove.ini");
    // The grid's section sits between two others. If reading ran past its end, "not a cell" would
    // land in cell 0_0.
    test::WriteFile(path, std::string("[TEdit]\r\nx=1\r\n") + GetParam().section + "[After]\r\n0_0=not a cell\r\n");
    TIniFile ini(path);
    QTableWidget grid(1, 1);
    grid.setObjectName("Grid");
    // The old text must vanish: in "rows only" no key names cell 0_0, and it is still expected
    // empty.
    grid.setItem(0, 0, new QTableWidgetItem("old"));
    LoadControlState(ini, &grid);
    RegisterControlClass("QTableWidget", ControlKind::None);

    const auto& expected = GetParam().cells;
    ASSERT_EQ(grid.rowCount(), static_cast<int>(expected.size()));
    ASSERT_EQ(grid.columnCount(), static_cast<int>(expected.front().size()));
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column) {
            // A table widget returns null for a cell that was never given an item; that counts as
            // an empty cell.
            const QTableWidgetItem* item = grid.item(row, column);
            EXPECT_EQ(item ? item->text().toStdString() : std::string(), expected[row][column])
                << "cell " << column << "_" << row;
        }
}

// In "direct", the line without an equals sign and the key x_1 are skipped without ending the
// read. In "cell out of range", 5_5 lies outside one row of two columns, yet 1_0 before it keeps
// its "b". In "blank line ends", 1_0 is in the file but after the empty line, so that cell stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridRestore,
    testing::Values(
        // Read line by line: blanks and inner text kept as written.
        GridCase{"direct",
                 "[Grid]\r\nRowCount=2\r\nColCount=2\r\n0_0=  a  \r\n1_1=%%%034q%%%034\r\njunk\r\nx_1=skip\r\n",
                 {{"  a  ", ""}, {"", "\"q\""}}},
        // "RowCount=" no longer first: read key by key (trimmed, quotes removed).
        GridCase{"hand edited",
                 "[Grid]\r\n0_0=  a  \r\nColCount=2\r\nRowCount=2\r\n1_1='%%%034q%%%034'\r\n",
                 {{"a", ""}, {"", "\"q\""}}},
        // A cell outside the grid leaves the direct reading unfinished.
        GridCase{"cell out of range", "[Grid]\r\nRowCount=1\r\nColCount=2\r\n1_0=b\r\n5_5=c\r\n", {{"", "b"}}},
        // Only RowCount: the columns stay.
        GridCase{"rows only", "[Grid]\r\nRowCount=2\r\n0_1=r\r\n", {{""}, {"r"}}},
        // An empty line ends the section.
        GridCase{"blank line ends", "[Grid]\r\nRowCount=1\r\nColCount=2\r\n0_0=a\r\n\r\n1_0=b\r\n", {{"a", ""}}}));

TEST(ControlStateStore, GridSavedAgainMovesItsSectionToTheEnd) {
    test::TempDir dir;
    const std::string path = dir.File("satrove.ini");
    TIniFile ini(path);
    TKvGrid grid(2, 2);
    grid.setObjectName("GridPoints");
    // The title cells hold their format characters until cleared.
    grid.SetCells(1, 0, "");
    grid.SetCells(0, 0, "x");
    SaveGridState(ini, &grid);
    // Written between the two saves, so this section first stands behind the grid's. The second
    // save removes the grid's section and appends it anew, which swaps the two.
    ini.WriteString("setup", "StartDate", "01.02.2024");
    // Cell 0_0 was saved as "x" and is now empty, so its key must be gone from the new section and
    // not just be left unwritten.
    grid.SetCells(0, 0, "");
    grid.SetCells(1, 1, "y");
    SaveGridState(ini, &grid);
    EXPECT_EQ(test::ReadFile(path),
              "[setup]\r\nStartDate=01.02.2024\r\n[GridPoints]\r\nRowCount=2\r\nColCount=2\r\n1_1=y\r\n");
}

} // namespace
} // namespace satrove

#include "ControlStateStoreTest.moc"
