// The point-exchange library on files no point list should be: huge lines,
// huge files, and line breaks or characters cut by the reader's blocks.
// Each is read in bounded memory, and what cannot be read is reported by
// its line number.

#include "TestSupport.h"
#include "platform/AnsiText.h"
#include "platform/SharedLibrary.h"
#include "platform/ShellFolders.h"
#include "zbiorio/zbiorio.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace satrove {
namespace {

// The reader's block and its longest line, in bytes.
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kMaxLine = 64 * 1024;

struct Got {
    std::vector<std::string> numbers; // Windows-1250
    std::vector<std::string> codes;   // Windows-1250
    long long count = 0;
};
Got gGot;
bool gKeep = true;

extern "C" void Count(const char* nr, const char* code, double, double, double) {
    ++gGot.count;
    if (gKeep) {
        gGot.numbers.emplace_back(nr);
        gGot.codes.emplace_back(code);
    }
}

// Peak resident memory of the process so far, in MiB.
long PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Writes `count` copies of `chunk` without holding them in memory at once.
void AppendRepeated(std::ofstream& out, const std::string& chunk, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

class PointFileLimits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FLibrary.Open(ExecutableFolder() + "/libzbiorio.so")) << FLibrary.Error();
        FSetup = FLibrary.Function<ZbiorioImportTxtSetup>("ImportTxtSetup");
        FLoad = FLibrary.Function<ZbiorioLoadGeoPntBase>("LoadGeoPntBase");
        FRejected = FLibrary.Function<ZbiorioGetRejectedLines>("GetRejectedLines");
        ASSERT_TRUE(FSetup && FLoad && FRejected) << FLibrary.Error();
    }

    // Imports as the program's import bridge does.
    void Load(const std::string& path, bool keep = true) {
        gGot = Got();
        gKeep = keep;
        FSetup(1, 1, " ", "NXYHK");
        FLoad(Count, path.c_str());
    }

    std::vector<int32_t> Rejected() {
        const int32_t count = FRejected(nullptr, 0);
        std::vector<int32_t> lines(static_cast<std::size_t>(count));
        FRejected(lines.data(), count);
        return lines;
    }

    test::TempDir FDir;
    SharedLibrary FLibrary;
    ZbiorioImportTxtSetup FSetup = nullptr;
    ZbiorioLoadGeoPntBase FLoad = nullptr;
    ZbiorioGetRejectedLines FRejected = nullptr;
};

struct LongLineCase {
    const char* name;
    std::size_t length;  // bytes of the long second line
    bool lineBreakAfter; // false: the long line ends the file
    bool delivered;      // the long line, a point with a long code, is read
    friend void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }
};

class LongLines : public PointFileLimits, public ::testing::WithParamInterface<LongLineCase> {};

// The second line is the point "2 11 21 5" with a code filling the line.
TEST_P(LongLines, AreReadUpToTheLimitAndReportedBeyondIt) {
    const LongLineCase& c = GetParam();
    const std::string path = FDir.File("long.txt");
    {
        std::ofstream out(path, std::ios::binary);
        out << "1 10 20 5 A\r\n";
        const std::string start = "2 11 21 5 ";
        out << start;
        AppendRepeated(out, std::string(1024 * 1024, 'K'), (c.length - start.size()) / (1024 * 1024));
        AppendRepeated(out, "K", (c.length - start.size()) % (1024 * 1024));
        if (c.lineBreakAfter)
            out << "\r\n3 12 22\r\n";
    }
    const long before = PeakMiB();
    Load(path);
    // A reader holding the line, let alone the file, would grow by its size.
    EXPECT_LT(PeakMiB() - before, 16) << "MiB more at the peak";

    std::vector<std::string> numbers{"1"};
    if (c.delivered)
        numbers.push_back("2");
    if (c.lineBreakAfter)
        numbers.push_back("3");
    EXPECT_EQ(gGot.numbers, numbers);
    if (c.delivered) {
        EXPECT_EQ(gGot.codes[1].size(), c.length - 10);
    }
    EXPECT_EQ(Rejected(), c.delivered ? std::vector<int32_t>{} : std::vector<int32_t>{2});
}

INSTANTIATE_TEST_SUITE_P(Limits, LongLines,
                         ::testing::Values(LongLineCase{"AtTheLimit", kMaxLine, true, true},
                                           LongLineCase{"OneByteOver", kMaxLine + 1, true, false},
                                           LongLineCase{"HundredMegabytes", 100u << 20, true, false},
                                           LongLineCase{"HundredMegabytesWithoutLineBreak", 100u << 20, false, false}));

TEST_F(PointFileLimits, ManyPointsAreHandedOverWhileTheFileIsRead) {
    const std::string path = FDir.File("many.txt");
    constexpr std::size_t kPoints = 600000; // about 24 MB
    {
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 1; i <= kPoints; ++i)
            out << i << " 5712345.123 6543210.456 101.25 SLUP\r\n";
        out << "not a point\r\n";
    }
    const long before = PeakMiB();
    Load(path, false);
    EXPECT_LT(PeakMiB() - before, 16) << "MiB more at the peak";
    EXPECT_EQ(gGot.count, static_cast<long long>(kPoints));
    EXPECT_EQ(Rejected(), std::vector<int32_t>{static_cast<int32_t>(kPoints + 1)});
}

// A comment line of `end` bytes, so that its line break begins at that offset.
std::string FirstLineEndingAt(std::size_t end) { return "#" + std::string(end - 1, '-'); }

TEST_F(PointFileLimits, LineBreakCutByABlockCountsOnce) {
    const std::string path = FDir.File("crlf.txt");
    // CR is the first block's last byte, LF the second block's first.
    test::WriteFile(path, FirstLineEndingAt(kBlock - 1) + "\r\nbad 1\r\n3 1 2\r\n");
    Load(path);
    EXPECT_EQ(gGot.numbers, std::vector<std::string>{"3"});
    EXPECT_EQ(Rejected(), std::vector<int32_t>{2});
}

TEST_F(PointFileLimits, Utf8CharacterCutByABlockStillMakesTheFileUtf8) {
    const std::string path = FDir.File("utf8.txt");
    // "Ł" takes the first block's last byte and the second block's first.
    test::WriteFile(path, FirstLineEndingAt(kBlock - 2) + "\nŁ1 100 200 1 ŻÓŁW\n");
    Load(path);
    EXPECT_EQ(gGot.numbers, std::vector<std::string>{Utf8ToAnsi("Ł1")});
    EXPECT_EQ(gGot.codes, std::vector<std::string>{Utf8ToAnsi("ŻÓŁW")});
    EXPECT_TRUE(Rejected().empty());
}

// A list long enough to be handed over in many batches: point i on line i.
std::string WriteNumberedPoints(const std::string& path, int count) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= count; ++i)
        out << i << " 5712345.123 6543210.456 101.25 SLUP\r\n";
    return path;
}

std::thread::id gImporting;
long long gNext = 0;
long long gThrowAt = 0;
bool gInOrderInTheImportingThread = true;

extern "C" void CheckOrderAndThread(const char* nr, const char*, double, double, double) {
    ++gNext;
    if (std::to_string(gNext) != nr || std::this_thread::get_id() != gImporting)
        gInOrderInTheImportingThread = false;
    if (gNext == gThrowAt)
        throw std::runtime_error("the table is full");
}

// The file may be read by threads of the library; the points still reach the
// callback in the importing thread, in file order. A callback that throws
// ends the import there and its exception passes through; the next import
// starts afresh.
TEST_F(PointFileLimits, PointsReachTheCallbackInTheImportingThreadInFileOrder) {
    const std::string path = WriteNumberedPoints(FDir.File("order.txt"), 100000);
    struct Case {
        long long throwAt; // 0: never
        long long delivered;
    };
    for (const Case& c : {Case{0, 100000}, Case{20000, 20000}, Case{1, 1}, Case{0, 100000}}) {
        SCOPED_TRACE(c.throwAt);
        gImporting = std::this_thread::get_id();
        gNext = 0;
        gThrowAt = c.throwAt;
        gInOrderInTheImportingThread = true;
        FSetup(1, 1, " ", "NXYHK");
        if (c.throwAt > 0)
            EXPECT_THROW(FLoad(CheckOrderAndThread, path.c_str()), std::runtime_error);
        else
            FLoad(CheckOrderAndThread, path.c_str());
        EXPECT_EQ(gNext, c.delivered);
        EXPECT_TRUE(gInOrderInTheImportingThread);
        EXPECT_TRUE(Rejected().empty());
    }
}

} // namespace
} // namespace satrove
