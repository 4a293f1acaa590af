// The point-exchange library exercised as its users see it: loaded at run
// time, configured, and fed real point files.

#include "TestSupport.h"
#include "platform/AnsiText.h"
#include "platform/SharedLibrary.h"
#include "platform/ShellFolders.h"
#include "zbiorio/zbiorio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <thread>
#include <vector>

namespace satrove {
namespace {

// Loads the built library at run time, writes or picks a point file, imports it and compares what
// comes out. Points travel from the library through a C callback into one global list, which is
// emptied before an import and copied out after it. The line reports are fetched by separate calls
// that describe the last import, so they have to follow the load they are about. Fixtures build on
// one another: the base one imports and reads reports, and derived ones add parameters or repeat
// an import with different thread settings. The constant is the height expected wherever a line
// gives none.
constexpr double kMissing = 1e20;

// One callback call, with both texts copied into strings so that they outlive the call. A line
// without a height shows up as h == kMissing, one without a code as an empty code.
struct Delivered {
    std::string nr;   // as delivered, Windows-1250
    std::string code; // as delivered, Windows-1250
    double x, y, h;
};

// Global because the callback signature has no room for a context pointer. It has no lock, so
// Collect must not be run by two threads at once.
std::vector<Delivered> gDelivered;

// Both texts are turned into std::string, which must not be built from a null pointer: a missing
// code has to arrive as "", as the expected points with an empty code require.
extern "C" void Collect(const char* nr, const char* code, double x, double y, double h) {
    gDelivered.push_back({nr, code, x, y, h});
}

class PointFileLibrary : public ::testing::Test {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so no test runs with a library
    // that did not open or a function that was not found.
    void SetUp() override {
        ASSERT_TRUE(FLibrary.Open(ExecutableFolder() + "/libzbiorio.so")) << FLibrary.Error();
        GetFormats = FLibrary.Function<ZbiorioGetFormats>("GetFormats");
        ImportTxtSetup = FLibrary.Function<ZbiorioImportTxtSetup>("ImportTxtSetup");
        LoadGeoPntBase = FLibrary.Function<ZbiorioLoadGeoPntBase>("LoadGeoPntBase");
        GetRejectedLines = FLibrary.Function<ZbiorioGetRejectedLines>("GetRejectedLines");
        GetReplacedLines = FLibrary.Function<ZbiorioGetReplacedLines>("GetReplacedLines");
        // Checked together before any use, since calling a null function pointer would crash the
        // whole test program instead of failing one test.
        ASSERT_TRUE(GetFormats && ImportTxtSetup && LoadGeoPntBase && GetRejectedLines && GetReplacedLines)
            << FLibrary.Error();
        // The list outlives the fixture object, so points left by an earlier test would otherwise
        // still be in it.
        gDelivered.clear();
    }

    // Passes the whole setup before every import, so columns or separators chosen by one call do
    // not carry over to the next. The result is a copy and stays valid when a later Load empties
    // the global list. The defaults skip a header and detect separators.
    std::vector<Delivered> Load(const std::string& path, const char* separator = " ", const char* columns = "NXYHK",
                                int skipHeader = 1, int detectSeparators = 1) {
        gDelivered.clear();
        ImportTxtSetup(skipHeader, detectSeparators, separator, columns);
        LoadGeoPntBase(Collect, path.c_str());
        return gDelivered;
    }

    // Asks twice: a null buffer of size 0 gives the count, then a buffer of that size gets the
    // line numbers, counted from 1. The second call must return the same count, so reading the
    // report may not use it up. With no rejected lines the result is empty.
    std::vector<int32_t> Rejected() {
        const int32_t count = GetRejectedLines(nullptr, 0);
        std::vector<int32_t> lines(static_cast<std::size_t>(count));
        EXPECT_EQ(GetRejectedLines(lines.data(), count), count);
        return lines;
    }

    // The function pointers below lead into this library, so it has to stay open for as long as
    // they are called.
    SharedLibrary FLibrary;
    ZbiorioGetFormats GetFormats = nullptr;
    ZbiorioImportTxtSetup ImportTxtSetup = nullptr;
    ZbiorioLoadGeoPntBase LoadGeoPntBase = nullptr;
    ZbiorioGetRejectedLines GetRejectedLines = nullptr;
    ZbiorioGetReplacedLines GetReplacedLines = nullptr;
};

// Same shape as Delivered, but with texts in UTF-8 so that Polish letters can be written plainly
// in the cases. Convert with Utf8ToAnsi before comparing the two.
struct Expected {
    std::string nr;   // UTF-8
    std::string code; // UTF-8
    double x, y, h;
};

// The file is a name under points/ in the test data, the points stand in file order, and rejected
// holds line numbers counted from 1. PrintTo makes a failing case show its file name.
struct FileCase {
    const char* file;
    std::vector<Expected> points;
    std::vector<int32_t> rejected;
    friend void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one PointFileLibrary already has.
class PointFiles : public PointFileLibrary, public ::testing::WithParamInterface<FileCase> {};

TEST_P(PointFiles, DeliverEveryPointInFileOrderAndReportTheRest) {
    const FileCase& c = GetParam();
    const auto got = Load(test::TestData(std::string("points/") + c.file));
    // Has to be fatal: the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.points.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        // Texts reach the caller in Windows-1250 whatever the file's encoding.
        EXPECT_EQ(got[i].nr, Utf8ToAnsi(c.points[i].nr));
        EXPECT_EQ(got[i].code, Utf8ToAnsi(c.points[i].code));
        // Numbers are compared exactly, not within a tolerance, so a parser that lands on a
        // neighbouring double fails.
        EXPECT_EQ(got[i].x, c.points[i].x);
        EXPECT_EQ(got[i].y, c.points[i].y);
        EXPECT_EQ(got[i].h, c.points[i].h);
    }
    EXPECT_EQ(Rejected(), c.rejected);
}

// The cp1250 case expects the same point as the first one of the utf8 case, so the encoding has to
// be recognised from the content alone. In the garbage case the gaps in the rejected list matter
// as much as the numbers, since lines left out of it must not be reported.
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
    // Leaves a report of four lines (3, 4, 5 and 8) behind. Without it the zero at the end would
    // also hold for a library that never clears anything.
    Load(test::TestData("points/garbage.txt"));
    ASSERT_EQ(GetRejectedLines(nullptr, 0), 4);
    EXPECT_TRUE(Load("/nonexistent/points.txt").empty());
    EXPECT_EQ(GetRejectedLines(nullptr, 0), 0);
}

// A file that cannot be read is told apart from one that holds no points.
TEST_F(PointFileLibrary, LoadErrorTellsAnUnreadableFileFromAnEmptyOne) {
    // Looked up here and not in SetUp, so a library lacking this function fails this test alone.
    const auto getLoadError = FLibrary.Function<ZbiorioGetLoadError>("GetLoadError");
    ASSERT_TRUE(getLoadError) << FLibrary.Error();
    test::TempDir dir;
    test::WriteFile(dir.File("pusty.txt"), "");
    EXPECT_TRUE(Load(dir.File("pusty.txt")).empty());
    EXPECT_EQ(getLoadError(), 0);
    EXPECT_TRUE(Load(dir.File("brak.txt")).empty());
    EXPECT_EQ(getLoadError(), ENOENT);
    // On Linux a directory can be opened for reading and fails only when it is read, so this
    // covers an error that comes after a successful open.
    EXPECT_TRUE(Load(dir.Path().string()).empty());
    EXPECT_EQ(getLoadError(), EISDIR);
    // A good import after a failed one: the error must go back to 0 and not stick.
    EXPECT_EQ(Load(test::TestData("points/garbage.txt")).size(), 2u);
    EXPECT_EQ(getLoadError(), 0);
}

TEST_F(PointFileLibrary, RejectedLinesCopiesNoMoreThanAskedButCountsAll) {
    test::TempDir dir;
    std::string text = "1 10 20\r\n";
    for (int i = 0; i < 1500; ++i)
        text += "zly wiersz " + std::to_string(i) + "\r\n";
    test::WriteFile(dir.File("many.txt"), text);
    EXPECT_EQ(Load(dir.File("many.txt")).size(), 1u);
    // Room for three but only two asked for: the last -1 must survive, while the return value
    // still tells all 1500.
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
    // Column letters work in lower case too, and the last argument turns separator detection off
    // so that "|" is taken as given. By "yxnk" the 200 goes to y and the 100 to x; there is no
    // height column, hence kMissing.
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
    // The code is the last of the five columns and takes the rest of the line. Cutting it at the
    // next blank would deliver just "slup".
    test::WriteFile(dir.File("c.txt"), "1 10 20 30 slup el\r\n");
    const auto got = Load(dir.File("c.txt"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, "slup el");
}

TEST_F(PointFileLibrary, FormatsAreAFilterInWindows1250) {
    std::array<char, 1001> buffer{};
    GetFormats(buffer.data(), 1000);
    const std::string formats = buffer.data();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(formats.rfind(Utf8ToAnsi("Obsługiwane typy|"), 0), 0u) << formats;
    EXPECT_NE(formats.find("pliki tekstowe"), std::string::npos);
    EXPECT_NE(formats.find("wszystkie pliki"), std::string::npos);

    // Asked for 5 bytes, the function may write four characters and the terminator, at indexes 0
    // to 4. The filling makes a write past that visible, since index 5 must still hold 'x'.
    std::array<char, 8> small{};
    small.fill('x');
    GetFormats(small.data(), 5);
    EXPECT_EQ(std::strlen(small.data()), 4u);
    EXPECT_EQ(small[5], 'x');
}

// UTF-16 code units of a UTF-8 text, with the byte-order mark, in either byte order.
std::string Utf16(const std::string& utf8, bool bigEndian) {
    std::u32string chars;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence. The input must be well-formed UTF-8,
        // because continuation bytes are read without a bounds check.
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // Masks off the length bits, then the loop appends six bits per continuation byte. "Ó" is
        // C3 93: C3 & 1F leaves 3, and 3 << 6 | 13 gives D3, its code point.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        chars += c;
        i += static_cast<std::size_t>(length);
    }
    std::string out;
    auto unit = [&](char16_t u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    // The mark goes through the same lambda as the text, so its bytes come out as FF FE or FE FF
    // to match the order that follows.
    unit(0xFEFF);
    for (char32_t c : chars) {
        // Characters beyond 16 bits become a surrogate pair. For U+1F600 the remainder is F600,
        // which gives D83D and DE00; the reader is expected to deliver such a pair as a single
        // "?".
        if (c >= 0x10000) {
            unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(c));
        }
    }
    return out;
}

// The bytes are a std::string because UTF-16 text contains zero bytes. The name also becomes part
// of the test name, so it must be unique and free of blanks and punctuation.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<Delivered> points; // number and code as delivered, Windows-1250
    std::vector<int32_t> rejected;
    std::vector<int32_t> replaced;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class FilesAsFound : public PointFileLibrary, public ::testing::WithParamInterface<ReadCase> {};

// Files as surveyors have them and as they should never be misread: what
// each delivers, and which lines it reports as unreadable or as holding
// characters written as "?".
TEST_P(FilesAsFound, AreReadAsWrittenOrReported) {
    const ReadCase& c = GetParam();
    test::TempDir dir;
    test::WriteFile(dir.File("p.txt"), c.bytes);
    const auto got = Load(dir.File("p.txt"));
    ASSERT_EQ(got.size(), c.points.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].nr, c.points[i].nr);
        EXPECT_EQ(got[i].code, c.points[i].code);
        EXPECT_EQ(got[i].x, c.points[i].x);
        EXPECT_EQ(got[i].y, c.points[i].y);
        EXPECT_EQ(got[i].h, c.points[i].h);
    }
    EXPECT_EQ(Rejected(), c.rejected);
    // Holds ten line numbers at most. The std::min below keeps the range inside the array should
    // the count be larger.
    std::array<int32_t, 10> replaced{};
    const int32_t count = GetReplacedLines(replaced.data(), 10);
    EXPECT_EQ(std::vector<int32_t>(replaced.begin(), replaced.begin() + std::min(count, 10)), c.replaced);
}

// Each of the five bytes Windows-1250 leaves without a character marks its
// line as replaced; the neighbouring bytes that are letters or signs do not.
TEST_F(PointFileLibrary, EveryUnassignedWindows1250ByteMarksItsLine) {
    // Each unassigned byte is paired with the opposite check on assigned ones, so marking every
    // byte from 0x80 up would fail as well.
    const struct {
        unsigned char byte;
        bool replaced;
    } cases[] = {{0x81, true},  {0x83, true},  {0x88, true},  {0x90, true},  {0x98, true},
                 {0x80, false}, {0x82, false}, {0x89, false}, {0x8A, false}, {0x99, false}};
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        const std::string code = std::string("KOD") + static_cast<char>(c.byte);
        test::WriteFile(dir.File("p.txt"), "1 100 200 1 PKT\r\n2 100 200 1 " + code + "\r\n3 1 2 3\r\n");
        const auto got = Load(dir.File("p.txt"));
        ASSERT_EQ(got.size(), 3U);
        // The code must come back byte for byte even where the line is marked; only the report
        // tells the two groups apart.
        EXPECT_EQ(got[1].code, code);
        EXPECT_TRUE(Rejected().empty());
        std::array<int32_t, 10> replaced{};
        const int32_t count = GetReplacedLines(replaced.data(), 10);
        EXPECT_EQ(std::vector<int32_t>(replaced.begin(), replaced.begin() + std::min(count, 10)),
                  c.replaced ? std::vector<int32_t>{2} : std::vector<int32_t>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Issue, FilesAsFound,
    ::testing::Values(
        // "ÓŁ" in Windows-1250 (D3 A3) is also well-formed UTF-8, for a Cyrillic letter.
        ReadCase{"Windows1250ThatIsValidUtf8",
                 "P\xD3\xA3-2 100 200 1 D\xD3\xA3\r\n",
                 {{"P\xD3\xA3-2", "D\xD3\xA3", 100, 200, 1}},
                 {},
                 {}},
        ReadCase{"Utf8OfPolishLetters",
                 "P\xC3\x93\xC5\x81-2 100 200 1 D\xC3\x93\xC5\x81\n",
                 {{"P\xD3\xA3-2", "D\xD3\xA3", 100, 200, 1}},
                 {},
                 {}},
        ReadCase{"Utf8MarkAndALetterWindows1250Lacks",
                 "\xEF\xBB\xBF"
                 "1 100 200 1 RURA\xC3\x98\r\n2 1 2 3 \xC5\x81UK\r\n",
                 {{"1", "RURA?", 100, 200, 1}, {"2", "\xA3UK", 1, 2, 3}},
                 {},
                 {1}},
        // Without the mark such a file is UTF-8 as well: "Ø" is plausible in a Polish text, and the
        // Polish letters beside it are read as written.
        ReadCase{"Utf8WithoutMarkAndALetterWindows1250Lacks",
                 "1 100 200 1 RURA\xC3\x98\r\n\xC5\x81-2 1 2 3 \xC5\x81UK\r\n",
                 {{"1", "RURA?", 100, 200, 1}, {"\xA3-2", "\xA3UK", 1, 2, 3}},
                 {},
                 {1}},
        ReadCase{"Utf16LittleEndian",
                 Utf16("1 100 200 1 DÓŁ\r\n2 1,5 2,5\r\n", false),
                 {{"1", "D\xD3\xA3", 100, 200, 1}, {"2", "", 1.5, 2.5, kMissing}},
                 {},
                 {}},
        ReadCase{"Utf16BigEndianWithLettersWindows1250Lacks",
                 Utf16("Ø1 100 200\n2 1 2 3 ok\n3 1 2 3 \U0001F600\n", true),
                 {{"?1", "", 100, 200, kMissing}, {"2", "ok", 1, 2, 3}, {"3", "?", 1, 2, 3}},
                 {},
                 {1, 3}},
        // A high surrogate without its partner, before the line break, is a character without a form.
        ReadCase{"Utf16LoneSurrogate",
                 std::string("\xFF\xFE"
                             "1\0 \0"
                             "1\0 \0"
                             "2\0 \0"
                             "\x00\xD8"
                             "\n\0",
                             18),
                 {{"1", "?", 1, 2, kMissing}},
                 {},
                 {1}},
        ReadCase{"NotFiniteOrHugeNumbers",
                 "1 100 200 NaN\r\n2 100 200 inf\r\n3 100 200 1e400\r\n4 100 200 1e19\r\n5 100 200 1e300\r\n"
                 "6 1e9 200 1\r\n7 100 -Infinity 1\r\n8 100 200 1e-400\r\n9 100 200 1e20\r\n10 -1e8 1e8 -1e5 K\r\n",
                 {{"9", "", 100, 200, kMissing}, {"10", "K", -1e8, 1e8, -1e5}},
                 {1, 2, 3, 4, 5, 6, 7, 8},
                 {}},
        ReadCase{"CommaSeparatorsWithDecimalCommas",
                 "7,5712345,12,6543210,50\r\n8,5712345.12,6543210.50,101.20,KOD\r\n9,5712345,6543210\r\n"
                 "10;5712345,12;6543210,50\r\n11 5712345,12 6543210,50 1,5\r\n12,100,200,-3,4\r\n",
                 {{"8", "KOD", 5712345.12, 6543210.5, 101.2},
                  {"9", "", 5712345, 6543210, kMissing},
                  {"10", "", 5712345.12, 6543210.5, kMissing},
                  {"11", "", 5712345.12, 6543210.5, 1.5}},
                 {1, 6},
                 {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The points and both reports of one import.
struct Import {
    std::vector<Delivered> points;
    // Line numbers in full, not cut to the first ten, so that two imports can be compared
    // entirely.
    std::vector<int32_t> rejected, replaced;
};

// Imports one file under both thread settings; the tests built on it need the results to be equal
// down to the order of points.
class ReadThreads : public PointFileLibrary {
protected:
    // Imports `path` read in the caller's thread alone (1) or in parts by
    // several threads (0).
    Import ImportWith(const std::string& path, int32_t threads) {
        const auto setReadThreads = FLibrary.Function<ZbiorioSetReadThreads>("SetReadThreads");
        // Not an ASSERT, since those return without a value and this method returns an Import. The
        // check below leaves before the null pointer is called.
        EXPECT_TRUE(setReadThreads) << FLibrary.Error();
        if (!setReadThreads)
            return {};
        setReadThreads(threads);
        Import result;
        result.points = Load(path);
        result.rejected = Rejected();
        result.replaced.resize(static_cast<std::size_t>(GetReplacedLines(nullptr, 0)));
        GetReplacedLines(result.replaced.data(), static_cast<int32_t>(result.replaced.size()));
        // Puts the setting back to 0, so an import made without ImportWith does not run with the
        // last choice.
        setReadThreads(0);
        return result;
    }

    // Reads `text` both ways and expects the same; answers the import.
    Import ExpectSameBothWays(const std::string& text) {
        test::TempDir dir;
        const std::string path = dir.File("lista.txt");
        test::WriteFile(path, text);
        const Import alone = ImportWith(path, 1);
        const Import parts = ImportWith(path, 0);
        EXPECT_EQ(alone.points.size(), parts.points.size());
        // Runs to the shorter length, because the size check above is not fatal and the lists may
        // differ.
        for (std::size_t i = 0; i < std::min(alone.points.size(), parts.points.size()); ++i) {
            const Delivered& a = alone.points[i];
            const Delivered& b = parts.points[i];
            if (!(a.nr == b.nr && a.code == b.code && a.x == b.x && a.y == b.y && a.h == b.h)) {
                ADD_FAILURE() << "point " << i << ": " << a.nr << " read in parts as " << b.nr;
                // Stops at the first difference; one lost point shifts all later ones and would
                // bring thousands of failures.
                break;
            }
        }
        EXPECT_EQ(alone.rejected, parts.rejected);
        EXPECT_EQ(alone.replaced, parts.replaced);
        // Either result would do once the comparisons pass, so what callers check on this one
        // holds for both ways of reading.
        return alone;
    }
};

// Read in the caller's thread alone (SetReadThreads(1)) or in parts by
// several threads, a list of many parts with bad lines, bytes Windows-1250
// lacks and quoted fields gives the same points and reports.
TEST_F(ReadThreads, ReadingInTheCallingThreadAloneChangesNothing) {
    std::string text = "Nr X Y H Kod\r\n";
    // The first matching branch wins. Of the 20000 lines, 21 are bad (0, 997 up to 19940) and 10
    // carry the byte 0x81, which leaves 19979 points. The varying number widths keep lines from
    // having one fixed length.
    for (int i = 0; i < 20000; ++i) {
        const std::string nr = std::to_string(i);
        if (i % 997 == 0)
            text += "zly wiersz " + nr + "\r\n";
        else if (i % 1999 == 0)
            text += nr + "\x81 5712345.5 6543210.25 101 KOD\r\n";
        else if (i % 499 == 0)
            text += "\"" + nr + " A\" +5712345,5 6543210.5 \"12.5\" \"K 1\"\n";
        else
            text += nr + " " + std::to_string(5712000 + i) + "." + std::to_string(i % 100) + " 6543210.25 -" +
                    std::to_string(i % 300) + ".5 KOD" + std::to_string(i % 7) + "\r\n";
    }
    const Import alone = ExpectSameBothWays(text);
    EXPECT_GT(alone.points.size(), 19000u);
    EXPECT_FALSE(alone.rejected.empty());
    EXPECT_FALSE(alone.replaced.empty());
    // Quotes keep the blank inside the number "499 A" and the code "K 1", and are dropped on
    // delivery. The same line has a plus sign and a decimal comma, read as 5712345.5.
    const auto quoted =
        std::find_if(alone.points.begin(), alone.points.end(), [](const Delivered& p) { return p.nr == "499 A"; });
    ASSERT_NE(quoted, alone.points.end());
    EXPECT_EQ(quoted->x, 5712345.5);
    EXPECT_EQ(quoted->h, 12.5);
    EXPECT_EQ(quoted->code, "K 1");
}

// Rejected lines are listed only up to ten, with the full count beside them, so a case with 54 bad
// lines need not spell them all out.
struct PartsCase {
    const char* name;
    std::string text;
    std::size_t points;            // delivered
    std::vector<int32_t> rejected; // the first lines reported, up to ten
    int32_t rejectedCount;
    friend void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }
};

// `count` point lines of varying length, ending in `lineBreak`; every
// 37th line is text without numbers, which only the first line may be.
std::string PointLines(int count, const std::string& lineBreak, int firstNumber = 1) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // The point number equals the line number only if the text starts at line firstNumber of
        // the file; cases that put lines in front must shift their expected reports. Number 38,
        // for example, gives "38 112.5555 200.5 2 Kxxxxx".
        const int nr = firstNumber + i;
        if (nr % 37 == 0)
            text += "tekst bez liczb" + lineBreak;
        else
            text += std::to_string(nr) + " " + std::to_string(100 + nr % 13) + "." + std::string(1 + nr % 5, '5') +
                    " 200.5 " + std::to_string(nr % 3) + " K" + std::string(static_cast<std::size_t>(nr % 11), 'x') +
                    lineBreak;
    }
    return text;
}

// A file is read in parts of a few hundred bytes and up; every part starts
// where a line starts, whatever the line breaks and however long the lines.
class FilesReadInParts : public ReadThreads, public ::testing::WithParamInterface<PartsCase> {};

TEST_P(FilesReadInParts, GiveWhatOneThreadReads) {
    const PartsCase& c = GetParam();
    const Import read = ExpectSameBothWays(c.text);
    EXPECT_EQ(read.points.size(), c.points);
    EXPECT_EQ(static_cast<int32_t>(read.rejected.size()), c.rejectedCount);
    // Signed lengths, because the value is added to an iterator; the minimum keeps the range valid
    // when fewer than ten lines were rejected.
    EXPECT_EQ(std::vector<int32_t>(read.rejected.begin(),
                                   read.rejected.begin() + std::min<std::ptrdiff_t>(10, std::ssize(read.rejected))),
              c.rejected);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, FilesReadInParts,
    ::testing::Values(
        PartsCase{"CrLf", PointLines(2000, "\r\n"), 2000 - 54, {37, 74, 111, 148, 185, 222, 259, 296, 333, 370}, 54},
        PartsCase{"Lf", PointLines(2000, "\n"), 2000 - 54, {37, 74, 111, 148, 185, 222, 259, 296, 333, 370}, 54},
        PartsCase{"Cr", PointLines(2000, "\r"), 2000 - 54, {37, 74, 111, 148, 185, 222, 259, 296, 333, 370}, 54},
        // Blank lines and comments over several parts before the header.
        PartsCase{"HeaderAfterBlankParts",
                  std::string(3000, '\n') + "# pomiar\r\n\r\nNr X Y H Kod\r\n" + PointLines(100, "\r\n"),
                  100 - 2,
                  {3040, 3077},
                  2},
        // Lines spanning several parts, one longer than any line read.
        PartsCase{"LongLines",
                  PointLines(300, "\r\n") + std::string(5000, 'a') + "\r\n" + PointLines(300, "\r\n", 301) + "x " +
                      std::string(70 * 1024, '1') + "\r\n" + PointLines(10, "\r\n", 601),
                  610 - 16,
                  {37, 74, 111, 148, 185, 222, 259, 296, 301, 334},
                  18},
        PartsCase{"NoFinalLineBreak",
                  PointLines(1000, "\r\n") + "9999 1 2 3 K",
                  1001 - 27,
                  {37, 74, 111, 148, 185, 222, 259, 296, 333, 370},
                  27},
        PartsCase{"Utf8WithMark",
                  "\xEF\xBB\xBF" + PointLines(500, "\r\n") + "\xC5\x81\xC3\x93\xC5\x81 1 2 3 \xC5\xBB\r\n" +
                      PointLines(500, "\r\n", 502),
                  1001 - 27,
                  {37, 74, 111, 148, 185, 222, 259, 296, 333, 370},
                  27}),
    [](const ::testing::TestParamInfo<PartsCase>& info) { return info.param.name; });

// Each thread imports with its own settings and gets its own report.
TEST_F(PointFileLibrary, SeveralThreadsImportAtOnce) {
    test::TempDir dir;
    constexpr int kThreads = 4;
    for (int t = 0; t < kThreads; ++t) {
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += (i % (t + 2) == 0 ? "zly 1\r\n" : std::to_string(i) + " 1 2 3\r\n");
        test::WriteFile(dir.File("t" + std::to_string(t) + ".txt"), text);
    }
    // Each thread writes only its own element, so no lock is needed; the -1 shows a thread that
    // never stored a result.
    std::vector<int32_t> counts(kThreads, -1);
    std::vector<int32_t> firstRejected(kThreads, -1);
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while threads run; the rest is captured
    // by reference and must outlive the join below.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                // Setup, import and report stay in one thread, as both settings and report belong
                // to the thread that made the calls.
                ImportTxtSetup(1, 1, " ", "NXYHK");
                // An empty callback, since Collect would have all the threads write to the global
                // list at once.
                LoadGeoPntBase([](const char*, const char*, double, double, double) {},
                               dir.File("t" + std::to_string(t) + ".txt").c_str());
                int32_t lines[2] = {};
                counts[static_cast<std::size_t>(t)] = GetRejectedLines(lines, 2);
                firstRejected[static_cast<std::size_t>(t)] = lines[1];
            }
        });
    // Must come before the checks, which read what the threads wrote, and before the vectors and
    // the directory go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        // Rounds 2000 / (t + 2) up, because index 0 is bad too: for t = 1 that is 2002 / 3 = 667.
        // The second bad index is t + 2, which is line t + 3.
        EXPECT_EQ(counts[static_cast<std::size_t>(t)], (2000 + t + 1) / (t + 2));
        EXPECT_EQ(firstRejected[static_cast<std::size_t>(t)], t + 3); // the second bad line
    }
}

} // namespace
} // namespace satrove
