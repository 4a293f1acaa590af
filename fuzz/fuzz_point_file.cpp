// The point-exchange library's text reader, driven through its C entry
// points with the settings the import bridge uses.

#include "FuzzInputFile.h"
#include "zbiorio/zbiorio.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
void ImportTxtSetup(int32_t skipHeader, int32_t detectSeparators, const char* separator, const char* columns);
void LoadGeoPntBase(ZbiorioPointCallback callback, const char* fileName);
int32_t GetRejectedLines(int32_t* lineNumbers, int32_t capacity);
int32_t GetReplacedLines(int32_t* lineNumbers, int32_t capacity);
void SetReadThreads(int32_t threads);
}

namespace {

int32_t gPoints = 0;

// What every caller relies on: a number, plane coordinates within 1e8 m,
// and a height within 1e5 m or the missing-value mark.
extern "C" void CheckPoint(const char* nr, const char* code, double x, double y, double h) {
    if (!nr || !code || nr[0] == '\0')
        std::abort();
    if (!(std::fabs(x) <= 1e8) || !(std::fabs(y) <= 1e8) || !(std::fabs(h) <= 1e5 || h == 1e20))
        std::abort();
    (void)std::strlen(code);
    ++gPoints;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = satrove::fuzz::WriteInputFile("points.txt", data, size);
    gPoints = 0;
    // Half of the inputs are read in this thread alone, half with the
    // library's reading thread.
    SetReadThreads(size % 2 == 0 ? 1 : 0);
    ImportTxtSetup(1, 1, " ", "NXYHK");
    LoadGeoPntBase(CheckPoint, path.c_str());

    // Both reports count their lines and list them in file order; a line
    // replaced characters only when it was delivered as a point.
    int32_t total = 0;
    for (auto report : {GetRejectedLines, GetReplacedLines}) {
        int32_t lines[10] = {};
        const int32_t count = report(lines, 10);
        if (count < 0 || report(nullptr, 0) != count)
            std::abort();
        int32_t previous = 0;
        for (int32_t i = 0; i < count && i < 10; ++i) {
            if (lines[i] <= previous)
                std::abort();
            previous = lines[i];
        }
        total += count;
    }
    if (GetReplacedLines(nullptr, 0) > gPoints)
        std::abort();
    (void)total;
    return 0;
}
