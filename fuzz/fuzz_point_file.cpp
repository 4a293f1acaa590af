// The point-exchange library's text reader, driven through its C entry
// points with the settings the import bridge uses.

#include "FuzzInputFile.h"
#include "zbiorio/zbiorio.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
void ImportTxtSetup(int32_t skipHeader, int32_t detectSeparators, const char *separator, const char *columns);
void LoadGeoPntBase(ZbiorioPointCallback callback, const char *fileName);
int32_t GetRejectedLines(int32_t *lineNumbers, int32_t capacity);
}

namespace {

int32_t gPoints = 0;

// What every caller relies on: a number, finite plane coordinates, and a
// height that is finite or the missing-value mark.
extern "C" void CheckPoint(const char *nr, const char *code, double x, double y, double h) {
    if (!nr || !code || nr[0] == '\0')
        std::abort();
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(h))
        std::abort();
    (void)std::strlen(code);
    ++gPoints;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string path = satrove::fuzz::WriteInputFile("points.txt", data, size);
    gPoints = 0;
    ImportTxtSetup(1, 1, " ", "NXYHK");
    LoadGeoPntBase(CheckPoint, path.c_str());

    int32_t lines[10] = {};
    const int32_t count = GetRejectedLines(lines, 10);
    if (count < 0 || GetRejectedLines(nullptr, 0) != count)
        std::abort();
    // Every line is a point, a rejected line, or blank, comment or header.
    int32_t previous = 0;
    for (int32_t i = 0; i < count && i < 10; ++i) {
        if (lines[i] <= previous)
            std::abort();
        previous = lines[i];
    }
    return 0;
}
