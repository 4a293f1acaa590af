// The reader's own function: a point file read into a value, its points,
// its report and its error together, with no state kept between readings.

#include "TestSupport.h"
#include "zbiorio/PointTextReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

namespace zbiorio {
namespace {

ReadPoint Point(const char* nr, double x, double y, double h = MissingValue, const char* code = "") {
    return ReadPoint{nr, code, x, y, h};
}

std::vector<std::int32_t> Lines(const LineList& list) { return list.lines; }

struct ListCase {
    const char* name;
    const char* content; // nullptr: the file does not exist
    std::vector<ReadPoint> points;
    std::vector<std::int32_t> rejected;
    std::vector<std::int32_t> replaced;
    int error;
    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class PointListRead : public ::testing::TestWithParam<ListCase> {
protected:
    satrove::test::TempDir dir;
};

// Read in the calling thread alone and in parts by several threads: the
// same value either way.
TEST_P(PointListRead, AnswersThePointsTheReportAndTheError) {
    const ListCase& c = GetParam();
    const std::string path = dir.File("lista.txt");
    if (c.content)
        satrove::test::WriteFile(path, c.content);
    for (const int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        ImportSettings settings;
        settings.threads = threads;
        const PointListResult result = ReadPointList(path, settings);
        EXPECT_EQ(result.points, c.points);
        EXPECT_EQ(Lines(result.rejected), c.rejected);
        EXPECT_EQ(result.rejected.count, static_cast<std::int32_t>(c.rejected.size()));
        EXPECT_EQ(Lines(result.replaced), c.replaced);
        EXPECT_EQ(result.replaced.count, static_cast<std::int32_t>(c.replaced.size()));
        EXPECT_EQ(result.error, c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PointListRead,
    ::testing::Values(ListCase{"good",
                               "Nr X Y H Kod\r\n1 5712345.12 6543210.50 101.25 SLUP\r\n# uwaga\r\n\r\n2 100 200\r\n",
                               {Point("1", 5712345.12, 6543210.5, 101.25, "SLUP"), Point("2", 100, 200)},
                               {},
                               {},
                               0},
                      ListCase{"refused_lines",
                               "1 100 200\r\nzly\r\n2 1 2 3\r\n3 1e400 2\r\n4;5,5;6,25\r\n",
                               {Point("1", 100, 200), Point("2", 1, 2, 3), Point("4", 5.5, 6.25)},
                               {2, 4},
                               {},
                               0},
                      // A UTF-8 character Windows-1250 lacks, and a byte it leaves unassigned.
                      ListCase{"replaced_characters_utf8",
                               "\xEF\xBB\xBF"
                               "1 100 200 1 RURA\xC3\x98\r\n2 1 2 3 \xC5\x81UK\r\n",
                               {Point("1", 100, 200, 1, "RURA?"), Point("2", 1, 2, 3, "\xA3UK")},
                               {},
                               {1},
                               0},
                      ListCase{"replaced_characters_cp1250",
                               "1 100 200 1 \xA3UK\r\n2 1 2 3 A\x98\r\n",
                               {Point("1", 100, 200, 1, "\xA3UK"), Point("2", 1, 2, 3, "A\x98")},
                               {},
                               {2},
                               0},
                      ListCase{"missing_file", nullptr, {}, {}, {}, ENOENT}));

// A reading keeps nothing for the next: a second reading, even one run
// from inside the first's sink on the same thread, gives its own value,
// and the first's is as if read alone.
TEST(PointListReadAlone, ReadingsInterleavedOnOneThreadAreIndependent) {
    satrove::test::TempDir dir;
    const std::string bad = dir.File("bad.txt");
    const std::string good = dir.File("good.txt");
    satrove::test::WriteFile(bad, "1 1 1\r\nzly\r\n2 2 2\r\nteż zły\r\n");
    satrove::test::WriteFile(good, "7 70 70\r\n");
    ImportSettings settings;
    settings.threads = 1;

    std::vector<PointListResult> inner;
    std::vector<ReadPoint> outerPoints;
    const PointListResult outer = ReadPointList(bad, settings, [&](const ReadPoint& p) {
        outerPoints.push_back(p);
        inner.push_back(ReadPointList(good, settings));
        inner.push_back(ReadPointList(dir.File("nie-ma.txt"), settings));
    });

    ASSERT_EQ(inner.size(), 4u);
    for (std::size_t k = 0; k < inner.size(); k += 2) {
        EXPECT_EQ(inner[k].points, std::vector<ReadPoint>{Point("7", 70, 70)});
        EXPECT_EQ(inner[k].rejected.count, 0);
        EXPECT_EQ(inner[k].error, 0);
        EXPECT_TRUE(inner[k + 1].points.empty());
        EXPECT_EQ(inner[k + 1].rejected.count, 0);
        EXPECT_EQ(inner[k + 1].error, ENOENT);
    }
    EXPECT_EQ(outerPoints, (std::vector<ReadPoint>{Point("1", 1, 1), Point("2", 2, 2)}));
    EXPECT_TRUE(outer.points.empty()); // they went to the sink
    EXPECT_EQ(Lines(outer.rejected), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(outer.error, 0);
    // And again after them: the same value as the first time.
    const PointListResult again = ReadPointList(bad, settings);
    EXPECT_EQ(again.points, outerPoints);
    EXPECT_EQ(Lines(again.rejected), Lines(outer.rejected));
}

} // namespace
} // namespace zbiorio
