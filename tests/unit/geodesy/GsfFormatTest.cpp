// The ".gsf" grid format: grids written by the writer and read back by the
// reader (a table of grids), the exact bytes of a small grid, and the
// numbers the writer refuses.

#include "geodesy/GsfFormat.h"

#include "geodesy/TGeoid.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace satrove {
namespace {

constexpr double kN = std::numeric_limits<double>::quiet_NaN(); // a node without a value

struct GridCase {
    const char* name;
    GsfHeader header;
    std::vector<double> nodes; // metres, kN for none
    friend void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }
};

// A node as the file keeps it: the metres rounded to four decimals, in
// tenths of a millimetre.
std::int32_t Stored(double metres) {
    return std::isnan(metres) ? GsfNoValue : static_cast<std::int32_t>(std::llround(metres * 10000));
}

void Write(const std::string& path, const GridCase& c) {
    TGsfWriter writer(path);
    writer.Header(c.header);
    for (double node : c.nodes) {
        if (std::isnan(node))
            writer.NoValueNode();
        else
            writer.Node(node);
    }
    writer.Commit();
}

const GridCase kGrids[] = {
    {"OneCell", {50, 19, 51, 20, 1, 1}, {31.4156, 31.5, 31.25, -0.0001}},
    {"DegreesWithNineDecimalsAndWesternLongitudes",
     {-0.123456789, -179.5, 0.876543211, -178.000000001, 2, 1},
     {1, 2, 3, 4, 5, 6}},
    {"NodesWithoutValueAndSignsOfZero", {49, 14, 50.5, 24.5, 1, 2}, {kN, -0.00004, 0.00004, kN, -12.3456, 0}},
    {"ValuesAtTheEndsOfTheRange", {0, 0, 1, 1, 1, 1}, {214747.9999, -214747.9999, 0.00005001, -0.00015001}},
    {"ManyNodesBeyondOneBuffer", {48.5, 13.5, 55.5, 24.5, 110, 70}, {}},
};

class GsfRoundTrip : public testing::TestWithParam<GridCase> {};

TEST_P(GsfRoundTrip, WrittenGridReadsBack) {
    GridCase c = GetParam();
    if (c.nodes.empty())
        for (int k = 0; k < (c.header.Cols + 1) * (c.header.Rows + 1); ++k)
            c.nodes.push_back(k % 97 == 0 ? kN : 30 + (k * 7 % 10000) / 10000.0 + 0.00002);
    test::TempDir dir;
    const std::string path = dir.File("siatka.gsf");
    Write(path, c);

    const GsfGrid grid = ReadGsfGrid(path);
    EXPECT_EQ(grid.Header.Bmin, c.header.Bmin);
    EXPECT_EQ(grid.Header.Lmin, c.header.Lmin);
    EXPECT_EQ(grid.Header.Bmax, c.header.Bmax);
    EXPECT_EQ(grid.Header.Lmax, c.header.Lmax);
    EXPECT_EQ(grid.Header.Cols, c.header.Cols);
    EXPECT_EQ(grid.Header.Rows, c.header.Rows);
    ASSERT_EQ(grid.Nodes.size(), c.nodes.size());
    for (std::size_t k = 0; k < c.nodes.size(); ++k)
        EXPECT_EQ(grid.Nodes[k], Stored(c.nodes[k])) << "node " << k << " = " << c.nodes[k];

    // The model reads the same grid: the south-western node has its value.
    const TGeoid geoid(path);
    if (!std::isnan(c.nodes[0])) {
        EXPECT_NEAR(geoid.GetUndulation(c.header.Bmin, c.header.Lmin), Stored(c.nodes[0]) / 10000.0, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GsfRoundTrip, testing::ValuesIn(kGrids),
                         [](const testing::TestParamInfo<GridCase>& info) { return info.param.name; });

TEST(GsfFormat, SmallGridByteForByte) {
    test::TempDir dir;
    const std::string path = dir.File("siatka.gsf");
    Write(path, {"", {49.25, -14, 50.000000001, 24.5, 1, 1}, {31.41564, -0.00004, kN, 2}});
    EXPECT_EQ(test::ReadFile(path),
              "49.25\r\n-14\r\n50.000000001\r\n24.5\r\n1\r\n1\r\n31.4156\r\n0.0000\r\nN\r\n2.0000\r\n");
}

TEST(GsfFormat, NumbersTheFileCannotHoldAreRefused) {
    for (double degrees : {kN, std::numeric_limits<double>::infinity(), 1e9, -123456.5})
        EXPECT_EQ(GsfDegreesText(degrees), std::nullopt) << degrees;
    EXPECT_EQ(GsfDegreesText(-0.0000000001), "0");
    EXPECT_EQ(GsfDegreesText(-99999.123456789), "-99999.123456789");
    for (double metres : {kN, std::numeric_limits<double>::infinity(), GsfLargestValue, -GsfLargestValue})
        EXPECT_EQ(GsfNodeText(metres), std::nullopt) << metres;

    // The writer throws and leaves an existing file as it was.
    test::TempDir dir;
    const std::string path = dir.File("siatka.gsf");
    test::WriteFile(path, "old");
    {
        TGsfWriter writer(path);
        writer.Header({50, 19, 51, 20, 1, 1});
        try {
            writer.Node(GsfLargestValue);
            FAIL() << "no error";
        } catch (const GsfValueError& e) {
            EXPECT_EQ(e.ValueKind(), GsfValueError::Kind::Node);
            EXPECT_EQ(e.Value(), GsfLargestValue);
        }
        EXPECT_THROW(writer.Header({kN, 19, 51, 20, 1, 1}), GsfValueError);
    }
    EXPECT_EQ(test::ReadFile(path), "old");
}

} // namespace
} // namespace satrove
