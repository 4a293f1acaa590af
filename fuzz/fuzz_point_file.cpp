// The point-exchange library's text reader, driven through its C entry
// points with the settings the import bridge uses. Every input is read in
// the calling thread alone and in parts by several threads; both readings
// must deliver the same points and the same reports.

#include "FuzzInputFile.h"
#include "zbiorio/zbiorio.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
void ImportTxtSetup(int32_t skipHeader, int32_t detectSeparators, const char* separator, const char* columns);
void LoadGeoPntBase(ZbiorioPointCallback callback, const char* fileName);
int32_t GetRejectedLines(int32_t* lineNumbers, int32_t capacity);
int32_t GetReplacedLines(int32_t* lineNumbers, int32_t capacity);
int32_t GetLoadError(void);
void SetReadThreads(int32_t threads);
}

namespace {

struct Point {
    std::string nr, code;
    double x, y, h;
    bool operator==(const Point&) const = default;
};

std::vector<Point> gPoints;

// What every caller relies on: a number, plane coordinates within 1e8 m,
// and a height within 1e5 m or the missing-value mark.
extern "C" void CheckPoint(const char* nr, const char* code, double x, double y, double h) {
    if (!nr || !code || nr[0] == '\0')
        std::abort();
    if (!(std::fabs(x) <= 1e8) || !(std::fabs(y) <= 1e8) || !(std::fabs(h) <= 1e5 || h == 1e20))
        std::abort();
    gPoints.push_back({nr, code, x, y, h});
}

// A report's count and every line it lists, checked to be in file order.
std::vector<int32_t> Report(int32_t (*report)(int32_t*, int32_t)) {
    const int32_t count = report(nullptr, 0);
    if (count < 0)
        std::abort();
    std::vector<int32_t> lines(static_cast<std::size_t>(count) + 1);
    if (report(lines.data(), count) != count)
        std::abort();
    lines.back() = count;
    int32_t previous = 0;
    for (int32_t i = 0; i < count && i < 1000; ++i) {
        if (lines[static_cast<std::size_t>(i)] <= previous)
            std::abort();
        previous = lines[static_cast<std::size_t>(i)];
    }
    return lines;
}

struct Reading {
    std::vector<Point> points;
    std::vector<int32_t> rejected, replaced;
    int32_t error;
    bool operator==(const Reading&) const = default;
};

Reading Read(const std::string& path, int32_t threads) {
    SetReadThreads(threads);
    ImportTxtSetup(1, 1, " ", "NXYHK");
    gPoints.clear();
    LoadGeoPntBase(CheckPoint, path.c_str());
    Reading reading{std::move(gPoints), Report(GetRejectedLines), Report(GetReplacedLines), GetLoadError()};
    // A line replaced characters only when it was delivered as a point.
    if (reading.replaced.back() > static_cast<int32_t>(reading.points.size()))
        std::abort();
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = satrove::fuzz::WriteInputFile("points.txt", data, size);
    if (!(Read(path, 1) == Read(path, 0)))
        std::abort();
    return 0;
}
