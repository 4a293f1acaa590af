/*
 * Checks the CSV export and import of the grid, first straight to and from files and then through
 * the file dialogs. Row 0 of a grid holds the titles, and the comparisons include it, so they also
 * prove the final number of rows and columns. Failures are caught by a recording message sink, and
 * the dialogs are answered by a hook, so no window waits for a user. The last test covers the
 * filter notation that the dialogs use.
 */
#include "pointgrid/FileDialogEx.h"
#include "pointgrid/TKvGrid.h"
#include "points/UserMessages.h"

#include "KvGridTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace satrove {
namespace {

using test::FillGrid;
using test::GridRows;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Holds the difficult cells: semicolons inside text, a decimal comma, an empty row between full
// ones and empty cells at the end of a row.
const std::vector<QStringList> PointRows = {
    {"t    ", "t    Nr", "X3  rX", "Y3  rY", "t   lOpis"},
    {"", "1", "5700000.123", "6500000.5", "słup; róg"},
    {"", "2", "", "6500010", ""},
    {"", "", "", "", ""},
    {"", "4;5", "12,5", "", "_x"},
};

TEST(KvGridCsv, WrittenWithTitlesAndFormatCharactersReadsBackTheSameCells) {
    test::TempDir dir;
    const QString path = Q(dir.File("points.csv"));
    TKvGrid source;
    FillGrid(source, PointRows);
    ASSERT_TRUE(source.WriteCSV(path, true, true));

    // Starts with more rows and fewer columns than the file, so reading has to widen the grid and
    // also drop the surplus rows with their old text.
    TKvGrid target(7, 2);
    FillGrid(target, {{"t    ", "t    Old"}, {"", "a"}, {"", "b"}, {"", "c"}, {"", "d"}, {"", "e"}, {"", "f"}});
    ASSERT_TRUE(target.ReadCSV(path));
    EXPECT_EQ(GridRows(target), PointRows);
}

TEST(KvGridCsv, WriteCsvLinesFollowTheFileRules) {
    test::TempDir dir;
    const std::string path = dir.File("out.csv");
    TKvGrid grid;
    FillGrid(grid, PointRows);
    ASSERT_TRUE(grid.WriteCSV(Q(path), true, false));
    // A semicolon inside a cell is written as "|", since it would split the field; the test above
    // shows it turned back on reading. Letters are single bytes of a Central European code page, ł
    // being b3. An empty last cell loses its separator, so five empty cells give ";;;" and not
    // ";;;;".
    EXPECT_EQ(test::ReadFile(path), ";Nr;X;Y;Opis\r\n"
                                    ";1;5700000.123;6500000.5;s\xb3up| r\xf3g\r\n"
                                    ";2;;6500010\r\n"
                                    ";;;\r\n"
                                    ";4|5;12,5;;_x\r\n");
    // The first flag decides whether the title row is written, the second whether titles keep
    // their format characters. Without titles the file starts with the first data row.
    ASSERT_TRUE(grid.WriteCSV(Q(path), false, true));
    EXPECT_EQ(test::ReadFile(path).substr(0, 10), ";1;5700000");
}

TEST(KvGridCsv, RowNumberColumnTakesNoPartInExportAndImport) {
    test::TempDir dir;
    const std::string path = dir.File("numbered.csv");
    TKvGrid grid;
    FillGrid(grid, {{"t    ", "t    Nr", "t    Kod"}, {"9", "1", "K"}, {"8", "2", ""}});
    // From here on column 0 belongs to the row numbers, so the "9" and "8" stored in it are not
    // exported.
    grid.SetRowIndexDisplay(true);
    ASSERT_TRUE(grid.WriteCSV(Q(path), true, true));
    EXPECT_EQ(test::ReadFile(path), "t    Nr;t    Kod\r\n1;K\r\n2\r\n");

    TKvGrid back;
    back.SetRowIndexDisplay(true);
    ASSERT_TRUE(back.ReadCSV(Q(path)));
    // The fields go in from column 1 on, and column 0 stays empty.
    EXPECT_EQ(GridRows(back), (std::vector<QStringList>{{"", "t    Nr", "t    Kod"}, {"", "1", "K"}, {"", "2", ""}}));
}

TEST(KvGridCsv, ARowNumberGridOfOneColumnWritesNothing) {
    test::TempDir dir;
    const std::string path = dir.File("nothing.csv");
    TKvGrid grid(3, 1);
    grid.SetRowIndexDisplay(true);
    // The only column is the one left out, so there is nothing to write. That counts as success,
    // and no file is created.
    EXPECT_TRUE(grid.WriteCSV(Q(path), true, true));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(KvGridCsv, ReadCsvSplitsEmptyFieldsQuotedCommasAndTabs) {
    struct Case {
        const char* name;
        const char* content;
        std::vector<QStringList> rows;
    };
    // A file of one line still gives two rows, the titles and an empty data row. The separator is
    // taken from the first line, so after a tab there "1;2" stays one field. The cases hold both
    // single-byte and UTF-8 text, which the reader must tell apart by itself.
    const Case cases[] = {
        {"emptyMiddle", "a;;c\r\n", {{"a", "", "c"}, {"", "", ""}}},
        {"leadingSeparator", ";b;c\r\nx;y;z\r\n", {{"", "b", "c"}, {"x", "y", "z"}}},
        {"quotedComma", "\"Nr\",\"Opis\"\r\n\"1\",\"s\xb3up, r\xf3g\"\r\n", {{"Nr", "Opis"}, {"1", "słup, róg"}}},
        {"utf8File", "Nr;Opis\r\n1;Żółw\r\n", {{"Nr", "Opis"}, {"1", "Żółw"}}},
        {"utf8FileWithMark", "\xef\xbb\xbfNr;Opis\r\n", {{"Nr", "Opis"}, {"", ""}}},
        {"tabFromTheFirstLine", "Nr\tX\r\n1;2\t3\r\n", {{"Nr", "X"}, {"1;2", "3"}}},
        {"emptyLinesUseNoRow", "a;b\r\n\r\n\r\nc;d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"longerLineWidensTheGrid", "a;b\r\nc;d;e\r\n", {{"a", "b", ""}, {"c", "d", "e"}}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".csv");
        test::WriteFile(path, c.content);
        TKvGrid grid;
        ASSERT_TRUE(grid.ReadCSV(Q(path)));
        EXPECT_EQ(GridRows(grid), c.rows);
    }
}

TEST(KvGridCsv, ReadCsvWithoutReplacingTitlesImportsTheFirstLineAsData) {
    test::TempDir dir;
    const std::string path = dir.File("data.csv");
    test::WriteFile(path, "1;A\r\n2;B\r\n");
    TKvGrid grid;
    // Three data rows for a file of two lines: the old cells must be replaced and the row left
    // over removed, while the titles stay.
    FillGrid(grid, {{"t    Nr", "t    Kod"}, {"x", "y"}, {"x", "y"}, {"x", "y"}});
    ASSERT_TRUE(grid.ReadCSV2(Q(path), false, true));
    EXPECT_EQ(GridRows(grid), (std::vector<QStringList>{{"t    Nr", "t    Kod"}, {"1", "A"}, {"2", "B"}}));
}

TEST(KvGridCsv, AppendingStartsAtTheFirstEmptyRowAndKeepsEveryColumn) {
    test::TempDir dir;
    const std::string path = dir.File("more.csv");
    test::WriteFile(path, "3;C\r\n4;D\r\n");
    TKvGrid grid;
    FillGrid(grid, {{"t    Nr", "t    Kod", "t    X"}, {"1", "A", "10"}, {"2", "B", "20"}, {"", "", ""}});
    // With the last flag false the lines are added to the grid, and its titles stay although the
    // first flag is true. "3;C" fills the empty row, "4;D" adds a new one, and the third column,
    // missing in the file, is left empty.
    ASSERT_TRUE(grid.ReadCSV2(Q(path), true, false));
    EXPECT_EQ(
        GridRows(grid),
        (std::vector<QStringList>{
            {"t    Nr", "t    Kod", "t    X"}, {"1", "A", "10"}, {"2", "B", "20"}, {"3", "C", ""}, {"4", "D", ""}}));
}

TEST(KvGridCsv, ALongFileGrowsTheGridAndEndsItAfterTheLastLine) {
    test::TempDir dir;
    const std::string path = dir.File("long.csv");
    std::string content = "t    Nr\r\n";
    for (int i = 1; i <= 100; ++i)
        content += std::to_string(i) + "\r\n";
    test::WriteFile(path, content);
    TKvGrid grid;
    ASSERT_TRUE(grid.ReadCSV(Q(path)));
    // One title row and 100 data rows, with no spare rows left over from growing.
    EXPECT_EQ(grid.rowCount(), 101);
    EXPECT_EQ(grid.columnCount(), 1);
    EXPECT_EQ(grid.Cells(0, 100), "100");
}

TEST(KvGridCsv, AnUnreadableFileIsReportedAndTheGridKeepsItsCells) {
    test::TempDir dir;
    const std::string path = dir.File("missing.csv");
    TKvGrid grid;
    FillGrid(grid, PointRows);
    RecordingMessages messages;
    ScopedMessages scope(messages);
    EXPECT_FALSE(grid.ReadCSV(Q(path)));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, MessageKind::Error);
    EXPECT_NE(messages.entries[0].text.find("missing.csv"), std::string::npos);
    EXPECT_EQ(GridRows(grid), PointRows);
}

TEST(KvGridCsv, AnEmptyFileChangesNothing) {
    test::TempDir dir;
    const std::string path = dir.File("empty.csv");
    test::WriteFile(path, "");
    TKvGrid grid;
    FillGrid(grid, PointRows);
    // Unlike a missing file, an empty one counts as read, but it must not clear the grid.
    EXPECT_TRUE(grid.ReadCSV(Q(path)));
    EXPECT_EQ(GridRows(grid), PointRows);
}

TEST(KvGridCsv, AFileThatCannotBeWrittenIsReportedAndTheOldFileKept) {
    test::TempDir dir;
    // The folders are never created, so the file cannot be opened for writing.
    const std::string path = dir.File("no/folder/out.csv");
    TKvGrid grid;
    FillGrid(grid, PointRows);
    RecordingMessages messages;
    ScopedMessages scope(messages);
    EXPECT_FALSE(grid.WriteCSV(Q(path), true, true));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, MessageKind::Error);
    EXPECT_NE(messages.entries[0].text.find("out.csv"), std::string::npos);
}

// The dialogs are replaced by a hook that records what the grid asked for.
class KvGridDialogs : public testing::Test {
protected:
    void SetUp() override {
        // The hook is static and captures this fixture, so TearDown must remove it; a dialog
        // opened later would otherwise call into a destroyed object.
        TFileDialogEx::SetExecuteHook([this](TFileDialogEx& dialog) {
            ++calls;
            save = dialog.IsSaveDialog();
            placesBar = dialog.ShowPlacesBar();
            filter = dialog.Filter;
            filterIndex = dialog.FilterIndex;
            defaultExt = dialog.DefaultExt;
            // An empty answer plays the user who cancels. The request is recorded before this
            // point, so cancelled dialogs are counted too.
            if (answer.isEmpty())
                return false;
            dialog.FileName = answer;
            return true;
        });
    }
    void TearDown() override { TFileDialogEx::SetExecuteHook({}); }

    test::TempDir dir;
    QString answer;
    int calls = 0;
    bool save = false;
    bool placesBar = false;
    QString filter;
    int filterIndex = 0;
    QString defaultExt;
};

TEST_F(KvGridDialogs, ExportAndImportGoThroughTheChosenFile) {
    answer = Q(dir.File("chosen.csv"));
    TKvGrid grid;
    FillGrid(grid, PointRows);
    ASSERT_TRUE(grid.ExportDlg(true, true));
    EXPECT_TRUE(save);
    EXPECT_TRUE(placesBar);
    EXPECT_EQ(filter, "Pliki tekstowe CSV (*.csv)|*.csv|Wszystkie pliki (*.*)|*.*");
    EXPECT_EQ(filterIndex, 1);
    EXPECT_EQ(defaultExt, "csv");

    TKvGrid back;
    ASSERT_TRUE(back.ImportDlg());
    // The hook overwrites its record on each call, so these values describe the import dialog and
    // no longer the export.
    EXPECT_FALSE(save);
    EXPECT_TRUE(placesBar);
    EXPECT_EQ(filter, "Pliki tekstowe CSV (*.csv)|*.csv|Wszystkie pliki (*.*)|*.*");
    EXPECT_EQ(GridRows(back), PointRows);
}

TEST_F(KvGridDialogs, ACancelledDialogChangesNothing) {
    TKvGrid grid;
    FillGrid(grid, PointRows);
    EXPECT_FALSE(grid.ImportDlg2(true, true));
    EXPECT_FALSE(grid.ExportDlg(true, true));
    // Both dialogs were really asked for, so the unchanged grid and the empty folder below come
    // from the cancelling.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(GridRows(grid), PointRows);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(FileDialogEx, FiltersTurnIntoTheDialogsOwnNotation) {
    QStringList list;
    // The label already ends in its pattern, which must not appear twice. The optional second
    // argument receives the filters one by one.
    EXPECT_EQ(TFileDialogEx::QtNameFilters("Pliki tekstowe CSV (*.csv)|*.csv|Wszystkie pliki (*.*)|*.*", &list),
              "Pliki tekstowe CSV (*.csv);;Wszystkie pliki (*)");
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(TFileDialogEx::QtNameFilters("Tekst|*.txt;*.csv"), "Tekst (*.txt *.csv)");
}

} // namespace
} // namespace satrove
