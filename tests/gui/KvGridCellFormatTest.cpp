/*
 * Checks how a grid cell is displayed by the format characters that open its column title. In "X3
 * rX" the first character picks the kind of value, the second the number of decimals and the fifth
 * the alignment; the visible title begins at the sixth. The functions work on plain strings, so no
 * grid or window is needed.
 */
#include "appcore/GridCellFormat.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace satrove {
namespace {

struct DisplayCase {
    const char* title;
    const char* cell;
    const char* shown;
    friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.title << " | " << c.cell; }
};

class GridCellDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(GridCellDisplay, ShowsTheCellByItsColumnFormat) {
    const DisplayCase& c = GetParam();
    // The comma is the separator for the output only. Cells are read with either sign, so "12.5"
    // and "12,5" both give "12,500".
    EXPECT_EQ(DisplayCellText(c.title, c.cell, ","), c.shown);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A result of zero loses its minus
// sign, a second character that is no digit means no decimals, and text that is no number counts
// as 0. With f9, 15 digits leave 5700000.12345679, and a zero fills the ninth decimal. Empty cells
// stay empty.
INSTANTIATE_TEST_SUITE_P(Cells, GridCellDisplay,
                         testing::Values(DisplayCase{"X3  rX", "12.5", "12,500"},
                                         DisplayCase{"X3  rX", "12,5", "12,500"},
                                         DisplayCase{"Y2   Y", "-0.001", "0,00"}, DisplayCase{"f0   ", "2.5", "2"},
                                         DisplayCase{"z1   ", "0.25", "0,2"},
                                         DisplayCase{"x4   ", "5700000.123456789", "5700000,1235"},
                                         // Rounded to 15 significant digits before the decimals are filled in.
                                         DisplayCase{"f9   ", "5700000.123456789", "5700000,123456790"},
                                         DisplayCase{"X3   ", "abc", "0,000"}, DisplayCase{"X    ", "7.6", "8"},
                                         DisplayCase{"XA   ", "7.6", "8"}, DisplayCase{"i    ", "2.5", "2"},
                                         DisplayCase{"i    ", "3.5", "4"}, DisplayCase{"i    ", "-7,49", "-7"},
                                         DisplayCase{"t    ", "12.5", "12.5"}, DisplayCase{"Nr", "12.5", "12.5"},
                                         DisplayCase{"X3   ", "", ""}, DisplayCase{"", "1.5", "1.5"}));

TEST(GridCellFormat, TitleTextStartsAtTheSixthCharacter) {
    EXPECT_EQ(TitleText("X3  rX"), "X");
    EXPECT_EQ(TitleText("t    Numer"), "Numer");
    // Characters are counted, not bytes: the five before the blank take nine bytes in UTF-8, and
    // cutting after five bytes would leave "łż" in the title.
    EXPECT_EQ(TitleText("tłółż Wysokość"), " Wysokość");
    EXPECT_EQ(TitleText("Nr"), "");
    EXPECT_EQ(TitleText("t    "), "");
}

TEST(GridCellFormat, FormatCharactersArePicked1Based) {
    EXPECT_EQ(TitleFormatChar("X3z cX", 1), 'X');
    EXPECT_EQ(TitleFormatChar("X3z cX", 2), '3');
    EXPECT_EQ(TitleFormatChar("X3z cX", 3), 'z');
    EXPECT_EQ(TitleFormatChar("X3z cX", 5), 'c');
    // A position past the end gives 0 and is no error.
    EXPECT_EQ(TitleFormatChar("X3", 3), 0);
    EXPECT_EQ(TitleFormatChar("ł3z c", 3), 'z');
}

TEST(GridCellFormat, AlignmentComesFromTheFifthCharacter) {
    EXPECT_EQ(TitleAlignment("t   lA"), GridCellAlign::Left);
    EXPECT_EQ(TitleAlignment("t   cA"), GridCellAlign::Center);
    EXPECT_EQ(TitleAlignment("t   rA"), GridCellAlign::Right);
    // A blank in fifth place still counts as readable and means right.
    EXPECT_EQ(TitleAlignment("t    A"), GridCellAlign::Right);
    // A title too short to hold the character cannot be read: left.
    EXPECT_EQ(TitleAlignment("t  "), GridCellAlign::Left);
}

} // namespace
} // namespace satrove
