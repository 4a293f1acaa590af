/*
 * Checks the CSV table at two levels: single lines split into cells and joined again in memory,
 * then whole files read and written in a temporary folder. Splitting and joining are held to be
 * inverses except for a few reserved characters. Reading takes the separator from the first line,
 * decodes Windows-1250 or UTF-8 and skips empty lines; writing encodes to Windows-1250 and ends
 * lines with CR LF. Tests that touch files make their own folder, so they share no state and can
 * run in any order.
 */
#include "appcore/CsvTable.h"

#include "platform/IoError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace satrove {
namespace {

using Row = CsvTable::Row;

struct SplitCase {
    const char* name;
    const char* line;
    char separator;
    Row cells;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
    // instead of the bytes of the struct.
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class CsvSplitLine : public testing::TestWithParam<SplitCase> {};

TEST_P(CsvSplitLine, GivesTheCells) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(CsvTable::SplitLine(c.line, c.separator), c.cells);
}

// A comma separates only in a line that also holds quotes: "12,5",K,"a" gives three cells and the
// quoted comma stays, while 12,5;7 without quotes keeps its decimal comma and gives two. An
// underscore means an empty cell only when it is the whole cell.
INSTANTIATE_TEST_SUITE_P(
    Lines, CsvSplitLine,
    testing::Values(SplitCase{"plain", "1;5700000.12;6500000;K", ';', {"1", "5700000.12", "6500000", "K"}},
                    SplitCase{"emptyMiddle", "a;;c", ';', {"a", "", "c"}},
                    SplitCase{"leadingSeparator", ";b;c", ';', {"", "b", "c"}},
                    SplitCase{"trailingSeparator", "a;b;", ';', {"a", "b", ""}},
                    SplitCase{"underscoreIsEmpty", "_;b;_", ';', {"", "b", ""}},
                    SplitCase{"underscoreInsideKept", "a_b;_x", ';', {"a_b", "_x"}},
                    SplitCase{"barIsSemicolon", "a|b;c||", ';', {"a;b", "c;;"}},
                    SplitCase{"quotedComma", "\"12,5\",K,\"a\"", ';', {"12,5", "K", "a"}},
                    SplitCase{"quotedMixedWithSeparator", "\"1,2\";x,y", ';', {"1,2", "x", "y"}},
                    SplitCase{"commaWithoutQuotes", "12,5;7", ';', {"12,5", "7"}},
                    SplitCase{"tabSeparated", "1\t\t3;4", '\t', {"1", "", "3;4"}},
                    SplitCase{"quotedCommaTab", "\"a,b\",c\td", '\t', {"a,b", "c", "d"}},
                    SplitCase{"polishText", "Słup;Żółć", ';', {"Słup", "Żółć"}}));

// A tab wins even when the line has semicolons too; with neither, as in "a,b" or an empty line,
// the answer is the semicolon.
TEST(CsvTable, SeparatorIsTabOnlyWhenTheFirstLineHoldsOne) {
    EXPECT_EQ(CsvTable::DetectSeparator("a\tb;c"), '\t');
    EXPECT_EQ(CsvTable::DetectSeparator("a;b"), ';');
    EXPECT_EQ(CsvTable::DetectSeparator("a,b"), ';');
    EXPECT_EQ(CsvTable::DetectSeparator(""), ';');
}

// Just one separator goes from the end, however many cells are empty: {"1", "", ""} would be "1;;"
// and becomes "1;".
TEST(CsvTable, JoinRowProtectsSemicolonsAndDropsOneTrailingSeparator) {
    EXPECT_EQ(CsvTable::JoinRow({"1", "a;b", "3"}), "1;a|b;3");
    EXPECT_EQ(CsvTable::JoinRow({"1", "2", ""}), "1;2");
    EXPECT_EQ(CsvTable::JoinRow({"1", "", ""}), "1;");
    EXPECT_EQ(CsvTable::JoinRow({"", "", ""}), ";");
    EXPECT_EQ(CsvTable::JoinRow({"", "b"}), ";b");
    EXPECT_EQ(CsvTable::JoinRow({}), "");
}

TEST(CsvTable, JoinedRowsSplitBackToTheSameCells) {
    const Row rows[] = {{"1", "a;b", "3"}, {"", "x", ""}, {"", "", "z"}, {"12,5", "_", "|"}};
    for (const Row& row : rows) {
        Row back = CsvTable::SplitLine(CsvTable::JoinRow(row), ';');
        // A last empty cell is lost in joining: {"", "x", ""} becomes ";x", which splits into two
        // cells. Resizing to the known width puts the third back.
        back.resize(row.size());
        // "_" alone and "|" cannot travel: they mean an empty cell and ";".
        Row expected = row;
        for (std::string& cell : expected) {
            if (cell == "_")
                cell.clear();
            for (char& ch : cell)
                if (ch == '|')
                    ch = ';';
        }
        EXPECT_EQ(back, expected) << CsvTable::JoinRow(row);
    }
}

TEST(CsvTable, JoinTitlesDropsFormatCharactersOnRequest) {
    const Row titles{"t    Nr", "X3  rX", "Kod", "f2   ", "t    a;b", "iżółtWysokość"};
    EXPECT_EQ(CsvTable::JoinTitles(titles, true), "t    Nr;X3  rX;Kod;f2   ;t    a|b;iżółtWysokość");
    // Five characters are cut, not five bytes: "iżółt" takes eight bytes in UTF-8. A title of
    // exactly five becomes empty, and the shorter "Kod" stays whole.
    EXPECT_EQ(CsvTable::JoinTitles(titles, false), "Nr;X;Kod;;a|b;Wysokość");
    // A trailing empty title keeps its place.
    EXPECT_EQ(CsvTable::JoinTitles({"t    A", ""}, false), "A;");
}

TEST(CsvTable, ReadDecodesWindows1250SkipsEmptyLinesAndCountsTheFirstLine) {
    test::TempDir dir;
    const std::string path = dir.File("points.csv");
    // "Słup" in Windows-1250: S 0xB3 u p.
    test::WriteFile(path, "Nr;X;Y\r\n\r\n1;2;S\xb3up\r\n2;;\n3;4;5;6\r\n");
    const CsvTable table = CsvTable::Read(path);
    EXPECT_EQ(table.Separator, ';');
    // The count comes from the first line, yet the last row keeps four cells and is not cut to
    // three, so a row must be indexed by its own size.
    EXPECT_EQ(table.ColumnCount, 3);
    ASSERT_EQ(table.Rows.size(), 4u);
    EXPECT_EQ(table.Rows[1], (Row{"1", "2", "Słup"}));
    EXPECT_EQ(table.Rows[2], (Row{"2", "", ""}));
    EXPECT_EQ(table.Rows[3], (Row{"3", "4", "5", "6"}));
}

TEST(CsvTable, ReadTakesAUtf8FileAsItIs) {
    test::TempDir dir;
    const std::string plain = dir.File("plain.csv");
    const std::string marked = dir.File("marked.csv");
    test::WriteFile(plain, "Nr;Opis\r\n1;Żółw\r\n");
    test::WriteFile(marked, "\xEF\xBB\xBFNr;Opis\r\n1;Żółw\r\n");
    for (const std::string& path : {plain, marked}) {
        const CsvTable table = CsvTable::Read(path);
        ASSERT_EQ(table.Rows.size(), 2u) << path;
        // A byte order mark left in the text would show up here, in front of "Nr".
        EXPECT_EQ(table.Rows[0], (Row{"Nr", "Opis"})) << path;
        EXPECT_EQ(table.Rows[1], (Row{"1", "Żółw"})) << path;
    }
}

TEST(CsvTable, ReadTakesTheTabFromTheFirstLineForTheWholeFile) {
    test::TempDir dir;
    const std::string path = dir.File("tabs.txt");
    test::WriteFile(path, "a\tb\r\nc;d\te\r\n");
    const CsvTable table = CsvTable::Read(path);
    EXPECT_EQ(table.Separator, '\t');
    ASSERT_EQ(table.Rows.size(), 2u);
    EXPECT_EQ(table.Rows[1], (Row{"c;d", "e"}));
}

TEST(CsvTable, ReadOfAnEmptyFileGivesNoRows) {
    test::TempDir dir;
    const std::string path = dir.File("empty.csv");
    test::WriteFile(path, "\r\n\r\n");
    const CsvTable table = CsvTable::Read(path);
    EXPECT_TRUE(table.Rows.empty());
    EXPECT_EQ(table.ColumnCount, 0);
}

TEST(CsvTable, ReadOfAMissingFileThrowsNamingIt) {
    test::TempDir dir;
    const std::string path = dir.File("missing.csv");
    try {
        CsvTable::Read(path);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Path(), path);
    }
}

TEST(CsvTable, WriteLinesUsesWindows1250AndCrLf) {
    test::TempDir dir;
    const std::string path = dir.File("out.csv");
    // The empty string must come out as a line of its own, although reading would skip it.
    CsvTable::WriteLines(path, {"Nr;Opis", "1;Słup", ""});
    EXPECT_EQ(test::ReadFile(path), "Nr;Opis\r\n1;S\xb3up\r\n\r\n");
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(CsvTable, WriteLinesReplacesAnExistingFile) {
    test::TempDir dir;
    const std::string path = dir.File("out.csv");
    // Longer than the new content, so a file overwritten without being cut would show the old
    // tail.
    test::WriteFile(path, "old content that is longer\r\n");
    CsvTable::WriteLines(path, {"a"});
    EXPECT_EQ(test::ReadFile(path), "a\r\n");
}

TEST(CsvTable, WriteLinesIntoAMissingFolderThrowsNamingTheFile) {
    test::TempDir dir;
    const std::string path = dir.File("no/such/folder/out.csv");
    try {
        CsvTable::WriteLines(path, {"a"});
        FAIL() << "no error";
    } catch (const IoError& e) {
        // The error names the path the caller asked for, not a temporary or parent one.
        EXPECT_EQ(e.Path(), path);
    }
}

TEST(CsvTable, WriteLinesOverAFolderThrowsAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const std::string path = dir.File("taken");
    std::filesystem::create_directory(path);
    // With something inside, the folder cannot be replaced or removed as an empty one could.
    std::filesystem::create_directory(dir.File("taken/inner"));
    EXPECT_THROW(CsvTable::WriteLines(path, {"a"}), IoError);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    // The one entry is "taken" itself; the iterator does not descend to "inner".
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

} // namespace
} // namespace satrove
