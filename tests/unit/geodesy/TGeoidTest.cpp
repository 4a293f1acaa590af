/*
 * Checks that a geoid grid read from text interpolates undulations correctly and refuses what it
 * cannot answer. A .gsf text holds Bmin, Lmin, Bmax, Lmax, Cols and Rows, one to a line, then
 * (Cols + 1) * (Rows + 1) nodes, eastwards along each row and from south to north. Tests load a
 * two-cell sample or write such a text to a temporary folder and build a TGeoid from it. A faulty
 * file surfaces as IoError from the constructor, an unanswerable position as GeoidRangeError from
 * GetUndulation; CoverageOf judges a whole rectangle without throwing.
 */
#include "geodesy/TGeoid.h"

#include "platform/IoError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace satrove;

namespace {

// A 1 x 1 cell grid over B 50..51, L 19..20 with the given node lines
// (south-west, south-east, north-west, north-east).
std::string OneCell(const std::string& sw, const std::string& se = "0", const std::string& nw = "0",
                    const std::string& ne = "0") {
    return "50\r\n19\r\n51\r\n20\r\n1\r\n1\r\n" + sw + "\r\n" + se + "\r\n" + nw + "\r\n" + ne + "\r\n";
}

// The extension in `name` matters, since it decides whether the constructor reads the text. A
// second call with the same name and folder overwrites the first file.
TGeoid FromText(const test::TempDir& dir, const std::string& content, const std::string& name = "grid.gsf") {
    test::WriteFile(dir.File(name), content);
    return TGeoid(dir.File(name));
}

} // namespace

TEST(TGeoid, ReadsHeaderAndNodesSouthernRowFirst) {
    const TGeoid grid(test::TestData("geodesy/two-cells.gsf"));
    EXPECT_EQ(grid.Bmin, 50);
    EXPECT_EQ(grid.Bmax, 51);
    EXPECT_EQ(grid.Lmin, 19);
    EXPECT_EQ(grid.Lmax, 21);
    EXPECT_EQ(grid.Cols, 2);
    EXPECT_EQ(grid.Rows, 1);
    // The southern row holds 30, 31, 32 at L 19, 20, 21; the northern row 34, 35.5, 37.
    EXPECT_DOUBLE_EQ(grid.GetUndulation(50, 19), 30);
    EXPECT_DOUBLE_EQ(grid.GetUndulation(50, 20), 31);
    // B 51, L 19 is the fourth node of the file: a row of 2 cells has 3 nodes, so the northern row
    // starts at index 3. Stepping by Cols instead would land on index 2 and give 32.
    EXPECT_DOUBLE_EQ(grid.GetUndulation(51, 19), 34);
    EXPECT_DOUBLE_EQ(grid.GetUndulation(51, 20), 35.5);
}

TEST(TGeoid, BilinearInterpolation) {
    const TGeoid grid(test::TestData("geodesy/two-cells.gsf"));
    // Middle of the eastern cell: the mean of its corners.
    EXPECT_DOUBLE_EQ(grid.GetUndulation(50.5, 20.5), (31 + 32 + 35.5 + 37) / 4.0);
    // A quarter into the western cell from its south-west corner.
    const double t = 0.25, u = 0.75;
    // t is the fraction northwards and u the fraction eastwards, so swapping them would show. The
    // weights 0.1875, 0.5625, 0.0625 and 0.1875 on 30, 31, 34 and 35.5 add up to 31.84375.
    EXPECT_NEAR(grid.GetUndulation(50.25, 19.75),
                (1 - u) * (1 - t) * 30 + u * (1 - t) * 31 + (1 - u) * t * 34 + u * t * 35.5, 1e-12);
}

// L 21 lies two whole cells east of Lmin, which would be column 2 where only columns 0 and 1
// exist. The edge belongs to the grid, so the last cell has to answer with its full weight on the
// edge nodes.
TEST(TGeoid, NorthernAndEasternEdgesUseTheLastCell) {
    const TGeoid grid(test::TestData("geodesy/two-cells.gsf"));
    EXPECT_DOUBLE_EQ(grid.GetUndulation(50, 21), 32);
    EXPECT_DOUBLE_EQ(grid.GetUndulation(51, 21), 37);
    EXPECT_DOUBLE_EQ(grid.GetUndulation(51, 20.5), (35.5 + 37) / 2);
    EXPECT_DOUBLE_EQ(grid.GetUndulation(50.5, 21), (32 + 37) / 2.0);
}

TEST(TGeoid, PositionOutsideTheGridIsAnErrorNamingPositionAndExtent) {
    const TGeoid grid(test::TestData("geodesy/two-cells.gsf"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first four miss one edge each by a millionth of a degree, the last digit the message
    // prints. NaN compares false with everything, so a test of the form "below minimum or above
    // maximum" would let it through.
    const double positions[][2] = {{49.999999, 20}, {51.000001, 20}, {50.5, 18.999999}, {50.5, 21.000001},
                                   {nan, 20},       {50.5, nan},     {-90, 0}};
    for (const auto& p : positions) {
        SCOPED_TRACE(std::to_string(p[0]) + " " + std::to_string(p[1]));
        EXPECT_FALSE(grid.Contains(p[0], p[1]));
        // Caught by hand rather than with EXPECT_THROW because the text is examined too.
        // ADD_FAILURE does not throw, so a missing error is recorded and the loop goes on to the
        // next position.
        try {
            grid.GetUndulation(p[0], p[1]);
            ADD_FAILURE() << "no error";
        } catch (const GeoidRangeError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("poza siatką"), std::string::npos) << text;
            EXPECT_NE(text.find("B 50.000000 .. 51.000000, L 19.000000 .. 21.000000"), std::string::npos) << text;
        }
    }
    try {
        grid.GetUndulation(52.25, 20.5);
        ADD_FAILURE() << "no error";
    } catch (const GeoidRangeError& e) {
        EXPECT_NE(std::string(e.what()).find("B 52.250000, L 20.500000"), std::string::npos) << e.what();
        // The exception carries the position as numbers besides the text. Both values are exact in
        // binary, so plain equality holds.
        EXPECT_EQ(e.B(), 52.25);
        EXPECT_EQ(e.L(), 20.5);
    }
}

TEST(TGeoid, ExtensionDecidesWhetherTheFileIsRead) {
    test::TempDir dir;
    const std::string content = OneCell("12.5");
    EXPECT_DOUBLE_EQ(FromText(dir, content, "a.gsf").GetUndulation(50, 19), 12.5);
    EXPECT_DOUBLE_EQ(FromText(dir, content, "b.GSF").GetUndulation(50, 19), 12.5);
    EXPECT_DOUBLE_EQ(FromText(dir, content, "c.Gsf").GetUndulation(50, 19), 12.5);

    // This text would fail as a header; that no IoError comes shows that the file is not parsed at
    // all.
    const TGeoid other = FromText(dir, "not a grid at all", "c.txt");
    EXPECT_TRUE(other.Empty());
    EXPECT_EQ(other.Rows, 0);
    EXPECT_EQ(other.Bmax, 0);
    // The bounds of an empty grid are zero, so a comparison with them alone would accept (0, 0);
    // emptiness has to be considered as well.
    EXPECT_FALSE(other.Contains(0, 0));
    EXPECT_THROW(other.GetUndulation(0, 0), GeoidRangeError);
    EXPECT_THROW(TGeoid().GetUndulation(0, 0), GeoidRangeError);
}

TEST(TGeoid, MissingFileIsAnIoErrorNamingIt) {
    test::TempDir dir;
    try {
        TGeoid grid(dir.File("absent.gsf"));
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Path(), dir.File("absent.gsf"));
    }
}

TEST(TGeoid, HeaderNumbersMayHaveLeadingBlanksAndTrailingText) {
    test::TempDir dir;
    // Lines end in a bare LF here, and the last node has no line end at all; reading 4 at the
    // north-east corner shows that it still counts.
    const TGeoid grid = FromText(dir, "  50.0 south\n\t19\n51.0   north edge\n20 east\n 1 columns\n1\n1\n2\n3\n4");
    EXPECT_EQ(grid.Bmin, 50);
    EXPECT_EQ(grid.Bmax, 51);
    EXPECT_EQ(grid.Cols, 1);
    EXPECT_DOUBLE_EQ(grid.GetUndulation(51, 20), 4);
}

// Blank lines after the last node are no nodes; a header line keeps its
// number however long the ignored rest is.
TEST(TGeoid, BlankLinesAfterTheLastNodeAndLongHeaderLines) {
    test::TempDir dir;
    // Only blank lines may follow the nodes: the BadFiles cases expect an error for further
    // numbers or text there.
    const TGeoid grid = FromText(dir, "50 " + std::string(100000, 'x') + "\n19\n51\n20\n1\n1\n1\n2\n3\n4\r\n\r\n \t\n");
    EXPECT_EQ(grid.Bmin, 50);
    EXPECT_DOUBLE_EQ(grid.GetUndulation(51, 20), 4);
}

// A node's text and the undulation expected back. PrintTo is found by argument-dependent lookup
// and makes a failure show the text instead of raw bytes.
struct NodeCase {
    const char* text;
    double metres;
    friend void PrintTo(const NodeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class NodeValues : public ::testing::TestWithParam<NodeCase> {};

// Truncated after the fourth decimal, from the decimal digits: a binary
// value * 10000 would land one unit low for "33.4123".
TEST_P(NodeValues, StoredInTenthsOfMillimetre) {
    test::TempDir dir;
    // The text becomes the south-west node. Asking exactly at that corner gives it the whole
    // weight, so the stored value comes back unblended.
    const TGeoid grid = FromText(dir, OneCell(GetParam().text));
    EXPECT_DOUBLE_EQ(grid.GetUndulation(50, 19), GetParam().metres);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NodeValues,
    ::testing::Values(NodeCase{"33.4123", 33.4123}, NodeCase{"0.0003", 0.0003}, NodeCase{"31.23456", 31.2345},
                      NodeCase{"-0.00005", 0}, NodeCase{"-1.23459", -1.2345}, NodeCase{"28.9871", 28.9871},
                      NodeCase{"3.341239e1", 33.4123}, NodeCase{"334123E-4", 33.4123}, NodeCase{"+7", 7},
                      NodeCase{"12.", 12}, NodeCase{".5", 0.5}, NodeCase{"1e-9", 0}, NodeCase{" 4.25 ", 4.25},
                      NodeCase{"214748.3647", 214748.3647}),
    [](const ::testing::TestParamInfo<NodeCase>& info) { return "Value" + std::to_string(info.index); });

// `line` counts from 1 and is the line the error must name, which for a file cut short is the
// first line that is absent.
struct BadFile {
    const char* label;
    std::string content;
    int line;
    friend void PrintTo(const BadFile& c, std::ostream* os) { *os << c.label; }
};

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, IoErrorNamingFileAndLine) {
    test::TempDir dir;
    test::WriteFile(dir.File("bad.gsf"), GetParam().content);
    try {
        TGeoid grid(dir.File("bad.gsf"));
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Path(), dir.File("bad.gsf"));
        EXPECT_NE(e.Reason().find("wierszu " + std::to_string(GetParam().line) + ":"), std::string::npos) << e.what();
    }
}

namespace {
// Appends the four nodes a 1 x 1 grid needs, so that the fault lies in the header under test.
std::string Header(const std::string& lines) { return lines + "1\r\n2\r\n3\r\n4\r\n"; }
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Headers, BadFiles,
    ::testing::Values(BadFile{"rows zero", Header("50\r\n19\r\n51\r\n20\r\n1\r\n0\r\n"), 6},
                      BadFile{"cols negative", Header("50\r\n19\r\n51\r\n20\r\n-1\r\n1\r\n"), 5},
                      BadFile{"cols not integer", Header("50\r\n19\r\n51\r\n20\r\n1.5\r\n1\r\n"), 5},
                      BadFile{"cols overflow", Header("50\r\n19\r\n51\r\n20\r\n99999999999\r\n1\r\n"), 5},
                      BadFile{"huge node count", Header("50\r\n19\r\n51\r\n20\r\n2000000000\r\n2000000000\r\n"), 6},
                      BadFile{"more nodes than lines", Header("50\r\n19\r\n51\r\n20\r\n100\r\n100\r\n"), 6},
                      BadFile{"text for Bmin", Header("south\r\n19\r\n51\r\n20\r\n1\r\n1\r\n"), 1},
                      BadFile{"decimal comma", Header("50,5\r\n19\r\n51\r\n20\r\n1\r\n1\r\n"), 1},
                      BadFile{"empty Lmax", Header("50\r\n19\r\n51\r\n\r\n1\r\n1\r\n"), 4},
                      BadFile{"infinite Lmin", Header("50\r\n inf\r\n51\r\n20\r\n1\r\n1\r\n"), 2},
                      BadFile{"Bmax not north of Bmin", Header("50\r\n19\r\n50\r\n20\r\n1\r\n1\r\n"), 3},
                      BadFile{"Lmax west of Lmin", Header("50\r\n19\r\n51\r\n18\r\n1\r\n1\r\n"), 4},
                      BadFile{"header cut short", "50\r\n19\r\n51\r\n20\r\n1\r\n", 6}, BadFile{"empty file", "", 1},
                      BadFile{"nodes cut short", "50\r\n19\r\n51\r\n20\r\n1\r\n1\r\n1\r\n2\r\n3\r\n", 10},
                      BadFile{"node text", OneCell("1", "abc"), 8},
                      BadFile{"node with comma", OneCell("1", "2", "3,5"), 9},
                      BadFile{"node empty line", OneCell("1", "2", "3", ""), 10},
                      BadFile{"node lower-case n", OneCell("n"), 7}, BadFile{"node NaN", OneCell("NaN"), 7},
                      BadFile{"node two points", OneCell("1.2.3"), 7}, BadFile{"node bare exponent", OneCell("1e"), 7},
                      BadFile{"node too large", OneCell("214748.3648"), 7},
                      BadFile{"node huge exponent", OneCell("1e99999999"), 7},
                      BadFile{"header under-states the nodes", OneCell("1", "2", "3", "4") + "5\r\n6\r\n", 11},
                      BadFile{"text after the last node", OneCell("1") + "\r\nkoniec\r\n", 12},
                      BadFile{"node line of 5000 bytes", OneCell(std::string(5000, '1')), 7}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return "File" + std::to_string(info.index); });

// "N" marks a node without a value; in any other spelling, such as "n" or "NaN", it is a file
// error in the cases above.
TEST(TGeoid, NodeWithoutValueLeavesItsCellsUncovered) {
    test::TempDir dir;
    // Two cells side by side; the north-west node has no value.
    const TGeoid grid = FromText(dir, "50\r\n19\r\n51\r\n21\r\n2\r\n1\r\n30\r\n31\r\n32\r\nN\r\n35\r\n36\r\n");
    // Contains looks at the extent alone, so true does not promise that GetUndulation will answer.
    EXPECT_TRUE(grid.Contains(50.5, 19.5));
    try {
        grid.GetUndulation(50.5, 19.5);
        ADD_FAILURE() << "no error";
    } catch (const GeoidRangeError& e) {
        EXPECT_NE(std::string(e.what()).find("nie ma wartości"), std::string::npos) << e.what();
    }
    EXPECT_DOUBLE_EQ(grid.GetUndulation(50.5, 20.5), (31 + 32 + 35 + 36) / 4.0);
    // Positions that give the node no weight are still answered.
    EXPECT_DOUBLE_EQ(grid.GetUndulation(50, 19.5), 30.5);
    // L 20 is the border of the two cells. Only the nodes 31 and 35 on it have weight, whichever
    // cell is used, so the result is 33.
    EXPECT_DOUBLE_EQ(grid.GetUndulation(50.5, 20), (31 + 35) / 2.0);
    // On the northern edge the empty node carries half the weight, so there is no answer.
    EXPECT_THROW(grid.GetUndulation(51, 19.5), GeoidRangeError);
}

// What the grid offers a rectangle: any position whose interpolation may
// weigh a node without a value, or that lies beyond the grid, is reported.
TEST(TGeoid, CoverageOfARectangle) {
    test::TempDir dir;
    // Three cells in a row over L 19..22; the north-east node (L 22) has no value.
    const TGeoid grid =
        FromText(dir, "50\r\n19\r\n51\r\n22\r\n3\r\n1\r\n30\r\n31\r\n32\r\n33\r\n35\r\n36\r\n37\r\nN\r\n");
    using C = TGeoid::Coverage;
    EXPECT_EQ(grid.NoValueNodes(), 1u);
    // The arguments run south, west, north, east.
    EXPECT_EQ(grid.CoverageOf(50.2, 19.2, 50.8, 20.8), C::Covered); // the two western cells
    EXPECT_EQ(grid.CoverageOf(50.2, 20.9, 50.3, 20.99), C::Covered);
    EXPECT_EQ(grid.CoverageOf(50.2, 20.9, 50.3, 21.01), C::NoValue); // reaches into the eastern cell
    // A rectangle may shrink to a point. On the southern edge the empty north-east node would
    // weigh nothing, yet the answer is NoValue: the whole cell counts, which is stricter than
    // GetUndulation.
    EXPECT_EQ(grid.CoverageOf(50.0, 21.5, 50.0, 21.5), C::NoValue);
    // Each of these three crosses one edge with only part of its area; that is enough for Outside.
    EXPECT_EQ(grid.CoverageOf(49.99, 19.5, 50.2, 19.6), C::Outside);
    EXPECT_EQ(grid.CoverageOf(50.5, 18.5, 50.6, 19.6), C::Outside);
    EXPECT_EQ(grid.CoverageOf(50.5, 19.5, 51.2, 19.6), C::Outside);

    const TGeoid full = FromText(dir, OneCell("1", "2", "3", "4"), "full.gsf");
    EXPECT_EQ(full.NoValueNodes(), 0u);
    // The grid's full extent, edges included, counts as covered.
    EXPECT_EQ(full.CoverageOf(50, 19, 51, 20), C::Covered);
    EXPECT_EQ(TGeoid().CoverageOf(50, 19, 50, 19), C::Outside);
}

// A grid file is found whatever the case of its ".gsf".
TEST(TGeoid, GridPathFindsTheExtensionInAnyCase) {
    test::TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    // Only the names matter to the lookup, so the files stay empty.
    test::WriteFile(dir.File("Wielka.GSF"), "");
    test::WriteFile(dir.File("mala.gsf"), "");
    EXPECT_EQ(GeoidGridPath(folder, "Wielka"), folder + "Wielka.GSF");
    EXPECT_EQ(GeoidGridPath(folder, "mala"), folder + "mala.gsf");
    // The extension passed in is a preference: the spelling found on disk wins.
    EXPECT_EQ(GeoidGridPath(folder, "mala", ".GSF"), folder + "mala.gsf");
    EXPECT_EQ(GeoidGridPath(folder, "Wielka", ".GSF"), folder + "Wielka.GSF");
    // With no file in either spelling the path is still built, using the default extension, so
    // that opening it can report a name.
    EXPECT_EQ(GeoidGridPath(folder, "brak"), folder + "brak.gsf");
}
