#include "zbiorio/PointTextReader.h"

#include "zbiorio/FileLines.h"
#include "zbiorio/LineInterpreter.h"
#include "zbiorio/PartedReading.h"

#include "platform/Memory.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <limits>
#include <new>

namespace zbiorio {
namespace {

// The error number of a failure that errno may tell.
int FailureError() { return errno ? errno : EIO; }

// Reads the file, handing every point to `onPoint` and reporting into
// `report`; answers 0 or the error number that ended the reading.
int ReadFile(const std::string& fileName, const ImportSettings& settings,
             const std::function<void(const ReadPoint&)>& onPoint, ImportReport& report) {
    // Past a few reading threads the caller's own work on the points sets
    // the pace.
    constexpr unsigned kMostHelpers = 3;
    errno = 0;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return FailureError();
    TextEncoding encoding = TextEncoding::Windows1250;
    if (!DetectFileEncoding(in, encoding))
        return FailureError();
    const unsigned cores = satrove::CoresForThreads();
    if (settings.threads == 1 || cores < 2 || encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        const std::function<void(ReadPoint&)> deliver = [&](ReadPoint& p) { onPoint(p); };
        LineInterpreter interpreter(settings, deliver, report);
        return InterpretLines(in, std::numeric_limits<std::uint64_t>::max(), encoding, interpreter) ? 0
                                                                                                    : FailureError();
    }
    const std::streamoff first = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (first < 0 || end < first)
        return FailureError();
    in.close();
    errno = 0;
    PartedReading reading(fileName, settings, encoding, static_cast<std::uint64_t>(first),
                          static_cast<std::uint64_t>(end), std::min(cores - 1, kMostHelpers));
    return reading.Deliver(onPoint, report);
}

} // namespace

PointListResult ReadPointList(const std::string& fileName, const ImportSettings& settings,
                              const std::function<void(const ReadPoint&)>& onPoint) {
    PointListResult result;
    ImportReport report;
    // The sink's own failures are its caller's to handle and pass through;
    // a failure of the reading ends it.
    bool inSink = false;
    try {
        result.error = ReadFile(
            fileName, settings,
            [&](const ReadPoint& p) {
                inSink = true;
                onPoint(p);
                inSink = false;
            },
            report);
    } catch (const std::bad_alloc&) {
        if (inSink)
            throw;
        result.error = ENOMEM;
    } catch (...) {
        if (inSink)
            throw;
        result.error = EIO;
    }
    result.rejected = std::move(report.rejected);
    result.replaced = std::move(report.replaced);
    return result;
}

PointListResult ReadPointList(const std::string& fileName, const ImportSettings& settings) {
    std::vector<ReadPoint> points;
    PointListResult result = ReadPointList(fileName, settings, [&](const ReadPoint& p) { points.push_back(p); });
    result.points = std::move(points);
    return result;
}

} // namespace zbiorio
