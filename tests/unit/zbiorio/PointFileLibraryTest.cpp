// The point-exchange library exercised as its users see it: loaded at run
// time, configured, and fed real point files.

#include "TestSupport.h"
#include "platform/AnsiText.h"
#include "platform/SharedLibrary.h"
#include "platform/ShellFolders.h"
#include "zbiorio/zbiorio.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <vector>

namespace satrove {
namespace {

constexpr double kMissing = 1e20;

struct Delivered {
    std::string nr;   // as delivered, Windows-1250
    std::string code; // as delivered, Windows-1250
    double x, y, h;
};

std::vector<Delivered> gDelivered;

extern "C" void Collect(const char *nr, const char *code, double x, double y, double h) {
    gDelivered.push_back({nr, code, x, y, h});
}

class PointFileLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FLibrary.Open(ExecutableFolder() + "/libzbiorio.so")) << FLibrary.Error();
        GetFormats = FLibrary.Function<ZbiorioGetFormats>("GetFormats");
        ImportTxtSetup = FLibrary.Function<ZbiorioImportTxtSetup>("ImportTxtSetup");
        LoadGeoPntBase = FLibrary.Function<ZbiorioLoadGeoPntBase>("LoadGeoPntBase");
        GetRejectedLines = FLibrary.Function<ZbiorioGetRejectedLines>("GetRejectedLines");
        ASSERT_TRUE(GetFormats && ImportTxtSetup && LoadGeoPntBase && GetRejectedLines) << FLibrary.Error();
        gDelivered.clear();
    }

    std::vector<Delivered> Load(const std::string &path, const char *separator = " ", const char *columns = "NXYHK",
                                int skipHeader = 1, int detectSeparators = 1) {
        gDelivered.clear();
        ImportTxtSetup(skipHeader, detectSeparators, separator, columns);
        LoadGeoPntBase(Collect, path.c_str());
        return gDelivered;
    }

    std::vector<int32_t> Rejected() {
        const int32_t count = GetRejectedLines(nullptr, 0);
        std::vector<int32_t> lines(static_cast<std::size_t>(count));
        EXPECT_EQ(GetRejectedLines(lines.data(), count), count);
        return lines;
    }

    SharedLibrary FLibrary;
    ZbiorioGetFormats GetFormats = nullptr;
    ZbiorioImportTxtSetup ImportTxtSetup = nullptr;
    ZbiorioLoadGeoPntBase LoadGeoPntBase = nullptr;
    ZbiorioGetRejectedLines GetRejectedLines = nullptr;
};

struct Expected {
    std::string nr;   // UTF-8
    std::string code; // UTF-8
    double x, y, h;
};

struct FileCase {
    const char *file;
    std::vector<Expected> points;
    std::vector<int32_t> rejected;
    friend void PrintTo(const FileCase &c, std::ostream *os) { *os << c.file; }
};

class PointFiles : public PointFileLibrary, public ::testing::WithParamInterface<FileCase> {};

TEST_P(PointFiles, DeliverEveryPointInFileOrderAndReportTheRest) {
    const FileCase &c = GetParam();
    const auto got = Load(test::TestData(std::string("points/") + c.file));
    ASSERT_EQ(got.size(), c.points.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        // Texts reach the caller in Windows-1250 whatever the file's encoding.
        EXPECT_EQ(got[i].nr, Utf8ToAnsi(c.points[i].nr));
        EXPECT_EQ(got[i].code, Utf8ToAnsi(c.points[i].code));
        EXPECT_EQ(got[i].x, c.points[i].x);
        EXPECT_EQ(got[i].y, c.points[i].y);
        EXPECT_EQ(got[i].h, c.points[i].h);
    }
    EXPECT_EQ(Rejected(), c.rejected);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PointFiles,
    ::testing::Values(
        FileCase{"blanks.txt",
                 {{"1", "SLUP", 5712345.12, 6543210.5, 101.25}, {"2", "", 5712350.0, 6543215.75, kMissing}},
                 {}},
        FileCase{"tabs.txt", {{"10", "KR", 100.5, 200.25, 50.125}, {"11", "PP", 101, 201, kMissing}}, {}},
        FileCase{"semicolon_comma.csv",
                 {{"A1", "GR", 5712345.125, 6543210.5, 99.5}, {"A2", "", 5712346.25, 6543211.75, kMissing}},
                 {}},
        FileCase{"comma.txt", {{"7", "K1", 100.5, 200.5, 10.25}, {"8", "", 101, 202, kMissing}}, {}},
        FileCase{"utf8.txt", {{"Ł1", "ŻÓŁW", 100, 200, 1}, {"śćź2", "", 300, 400, kMissing}}, {}},
        FileCase{"utf8_bom.txt", {{"Ą", "ąę", 1.5, 2.5, 3.5}}, {}},
        FileCase{"cp1250.txt", {{"Ł1", "ŻÓŁW", 100, 200, 1}}, {}},
        FileCase{"no_height_code.txt", {{"1", "KOD", 100, 200, kMissing}}, {}},
        FileCase{"garbage.txt", {{"1", "A", 100, 200, 300}, {"4", "B", 110, 210, 310}}, {3, 4, 5, 8}}));

TEST_F(PointFileLibrary, MissingFileDeliversNothingAndClearsTheLastReport) {
    Load(test::TestData("points/garbage.txt"));
    ASSERT_EQ(GetRejectedLines(nullptr, 0), 4);
    EXPECT_TRUE(Load("/nonexistent/points.txt").empty());
    EXPECT_EQ(GetRejectedLines(nullptr, 0), 0);
}

TEST_F(PointFileLibrary, RejectedLinesCopiesNoMoreThanAskedButCountsAll) {
    test::TempDir dir;
    std::string text = "1 10 20\r\n";
    for (int i = 0; i < 1500; ++i)
        text += "zly wiersz " + std::to_string(i) + "\r\n";
    test::WriteFile(dir.File("many.txt"), text);
    EXPECT_EQ(Load(dir.File("many.txt")).size(), 1u);
    std::array<int32_t, 3> lines{-1, -1, -1};
    EXPECT_EQ(GetRejectedLines(lines.data(), 2), 1500);
    EXPECT_EQ(lines, (std::array<int32_t, 3>{2, 3, -1}));
}

TEST_F(PointFileLibrary, LineOnlyLooksLikeAHeaderAtTheTopAndWhenAsked) {
    test::TempDir dir;
    test::WriteFile(dir.File("h.txt"), "Nr X Y\r\n1 10 20\r\nNr X Y\r\n");
    EXPECT_EQ(Load(dir.File("h.txt")).size(), 1u);
    EXPECT_EQ(Rejected(), (std::vector<int32_t>{3}));
    EXPECT_EQ(Load(dir.File("h.txt"), " ", "NXYHK", 0).size(), 1u);
    EXPECT_EQ(Rejected(), (std::vector<int32_t>{1, 3}));
}

TEST_F(PointFileLibrary, ColumnOrderAndSeparatorFollowTheSetup) {
    test::TempDir dir;
    test::WriteFile(dir.File("yxn.txt"), "200|100|P1|KOD\n");
    const auto got = Load(dir.File("yxn.txt"), "|", "yxnk", 1, 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].nr, "P1");
    EXPECT_EQ(got[0].code, "KOD");
    EXPECT_EQ(got[0].x, 100);
    EXPECT_EQ(got[0].y, 200);
    EXPECT_EQ(got[0].h, kMissing);
}

TEST_F(PointFileLibrary, StrayCommaInABlankSeparatedLineIsNoSeparator) {
    test::TempDir dir;
    test::WriteFile(dir.File("s.txt"), "1 a,2,3\r\n2 10,5 20,25\r\n");
    const auto got = Load(dir.File("s.txt"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].nr, "2");
    EXPECT_EQ(got[0].x, 10.5);
    EXPECT_EQ(Rejected(), (std::vector<int32_t>{1}));
}

TEST_F(PointFileLibrary, CodeAtTheEndKeepsItsBlanks) {
    test::TempDir dir;
    test::WriteFile(dir.File("c.txt"), "1 10 20 30 slup el\r\n");
    const auto got = Load(dir.File("c.txt"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, "slup el");
}

TEST_F(PointFileLibrary, FormatsAreAFilterInWindows1250) {
    std::array<char, 1001> buffer{};
    GetFormats(buffer.data(), 1000);
    const std::string formats = buffer.data();
    EXPECT_EQ(formats.rfind(Utf8ToAnsi("Obsługiwane typy|"), 0), 0u) << formats;
    EXPECT_NE(formats.find("pliki tekstowe"), std::string::npos);
    EXPECT_NE(formats.find("wszystkie pliki"), std::string::npos);

    std::array<char, 8> small{};
    small.fill('x');
    GetFormats(small.data(), 5);
    EXPECT_EQ(std::strlen(small.data()), 4u);
    EXPECT_EQ(small[5], 'x');
}

} // namespace
} // namespace satrove
