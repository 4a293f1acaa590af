// The library's C entry points. Nothing thrown may leave them: a failure
// ends the import and is seen as lines not read, or as no points.

#include "zbiorio/PointTextReader.h"
#include "zbiorio/zbiorio.h"
#include "zbiorio_export.h"

#include "platform/AnsiText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// The settings and the report belong to the thread that imports: each
// thread configures, imports and asks for the report on its own, so
// several threads may import at once.
thread_local zbiorio::ImportSettings gSettings;
thread_local zbiorio::ImportReport gReport;
thread_local int32_t gLoadError = 0;

int32_t CopyLines(const zbiorio::LineList& list, int32_t* lineNumbers, int32_t capacity) {
    if (lineNumbers && capacity > 0) {
        const std::size_t n = std::min(list.lines.size(), static_cast<std::size_t>(capacity));
        std::copy_n(list.lines.begin(), n, lineNumbers);
    }
    return list.count;
}

const char* const kFormats = "Obsługiwane typy|*.txt;*.csv;*.xyz;*.pkt|"
                             "pliki tekstowe (*.txt)|*.txt|"
                             "pliki tekstowe z separatorem ; (*.csv)|*.csv|"
                             "pliki współrzędnych (*.xyz;*.pkt)|*.xyz;*.pkt|"
                             "wszystkie pliki (*.*)|*.*";

} // namespace

extern "C" {

ZBIORIO_EXPORT void GetFormats(char* buffer, int32_t capacity) {
    if (!buffer || capacity <= 0)
        return;
    try {
        const std::string text = satrove::Utf8ToAnsi(kFormats);
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    } catch (...) {
        buffer[0] = '\0';
    }
}

ZBIORIO_EXPORT void ImportTxtSetup(int32_t skipHeader, int32_t detectSeparators, const char* separator,
                                   const char* columns) {
    try {
        gSettings.skipHeader = skipHeader != 0;
        gSettings.detectSeparators = detectSeparators != 0;
        gSettings.separator = separator && *separator ? separator : " ";
        gSettings.columns = columns && *columns ? columns : "NXYHK";
    } catch (...) {
        gSettings = zbiorio::ImportSettings();
    }
}

ZBIORIO_EXPORT void SetReadThreads(int32_t threads) { gSettings.threads = threads < 0 ? 0 : threads; }

ZBIORIO_EXPORT void LoadGeoPntBase(ZbiorioPointCallback callback, const char* fileName) {
    gReport = zbiorio::ImportReport();
    gLoadError = 0;
    if (!callback || !fileName) {
        gLoadError = EINVAL;
        return;
    }
    // The file is read block by block and every point handed over as soon as
    // it is read, so memory does not grow with the file. The callback's own
    // failures are the caller's to handle and pass through; a failure of the
    // reading ends the import.
    bool inCallback = false;
    try {
        errno = 0;
        const bool read = zbiorio::ReadPointFile(
            fileName, gSettings,
            [&](const zbiorio::ReadPoint& p) {
                inCallback = true;
                callback(p.nr.c_str(), p.code.c_str(), p.x, p.y, p.h);
                inCallback = false;
            },
            gReport);
        if (!read)
            gLoadError = errno ? errno : EIO;
    } catch (const std::bad_alloc&) {
        if (inCallback)
            throw;
        gLoadError = ENOMEM;
    } catch (...) {
        if (inCallback)
            throw;
        gLoadError = EIO;
    }
}

ZBIORIO_EXPORT int32_t GetLoadError(void) { return gLoadError; }

ZBIORIO_EXPORT int32_t GetRejectedLines(int32_t* lineNumbers, int32_t capacity) {
    return CopyLines(gReport.rejected, lineNumbers, capacity);
}

ZBIORIO_EXPORT int32_t GetReplacedLines(int32_t* lineNumbers, int32_t capacity) {
    return CopyLines(gReport.replaced, lineNumbers, capacity);
}

} // extern "C"
