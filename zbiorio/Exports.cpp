// The library's C entry points. Nothing thrown may leave them: a failure
// ends the import and is seen as lines not read, or as no points.

#include "zbiorio/PointTextReader.h"
#include "zbiorio/zbiorio.h"
#include "zbiorio_export.h"

#include "platform/AnsiText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The C interface keeps the settings between ImportTxtSetup and the
// import, and the import's report until it is asked for, with no handle to
// keep them in: they belong to the calling thread, so that several threads
// may import at once, each configuring, importing and asking on its own.
struct ThreadImport {
    zbiorio::ImportSettings settings;
    zbiorio::PointListResult last; // the last import's report; its points went to the callback
};
thread_local ThreadImport gImport;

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
        zbiorio::ImportSettings& settings = gImport.settings;
        settings.skipHeader = skipHeader != 0;
        settings.detectSeparators = detectSeparators != 0;
        settings.separator = separator && *separator ? separator : " ";
        settings.columns = columns && *columns ? columns : "NXYHK";
    } catch (...) {
        gImport.settings = zbiorio::ImportSettings();
    }
}

ZBIORIO_EXPORT void SetReadThreads(int32_t threads) { gImport.settings.threads = threads < 0 ? 0 : threads; }

ZBIORIO_EXPORT void LoadGeoPntBase(ZbiorioPointCallback callback, const char* fileName) {
    gImport.last = zbiorio::PointListResult();
    if (!callback || !fileName) {
        gImport.last.error = EINVAL;
        return;
    }
    std::string name;
    try {
        name = fileName;
    } catch (...) {
        gImport.last.error = ENOMEM;
        return;
    }
    // Every point is handed over as soon as it is read, so memory does not
    // grow with the file. The callback's own failures pass through.
    gImport.last = zbiorio::ReadPointList(name, gImport.settings, [&](const zbiorio::ReadPoint& p) {
        callback(p.nr.c_str(), p.code.c_str(), p.x, p.y, p.h);
    });
}

ZBIORIO_EXPORT int32_t GetLoadError(void) { return gImport.last.error; }

ZBIORIO_EXPORT int32_t GetRejectedLines(int32_t* lineNumbers, int32_t capacity) {
    return CopyLines(gImport.last.rejected, lineNumbers, capacity);
}

ZBIORIO_EXPORT int32_t GetReplacedLines(int32_t* lineNumbers, int32_t capacity) {
    return CopyLines(gImport.last.replaced, lineNumbers, capacity);
}

} // extern "C"
