#include "zbiorio/PartedReading.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

namespace zbiorio {

void PartedReading::Part::Clear() {
    points.clear();
    report = ImportReport();
    lines = headerLine = 0;
    content = failed = done = false;
    error = 0;
    exception = nullptr;
}

PartedReading::PartedReading(const std::string& fileName, const ImportSettings& settings, TextEncoding encoding,
                             std::uint64_t first, std::uint64_t end, unsigned helpers)
    : FFileName(fileName), FSettings(settings), FEncoding(encoding), FFirst(first), FEnd(end),
      FPartBytes(std::clamp<std::uint64_t>((end - first) / kPartsPerFile, kLeastPartBytes, kMostPartBytes)),
      FPartCount(static_cast<std::size_t>((end - first + FPartBytes - 1) / FPartBytes)),
      FWindow(8 * std::size_t{helpers} + 8), FParts(FWindow) {
    for (unsigned i = 0; i < helpers && FPartCount > 1; ++i) {
        try {
            FHelpers.emplace_back([this] { HelperLoop(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

PartedReading::~PartedReading() {
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FChanged.notify_all();
    for (std::thread& helper : FHelpers)
        helper.join();
}

int PartedReading::Deliver(const std::function<void(const ReadPoint&)>& onPoint, ImportReport& report) {
    std::int64_t before = 0; // lines of the parts taken
    bool content = false;
    for (std::size_t k = 0; k < FPartCount; ++k) {
        Part& part = FParts[k % FWindow];
        {
            std::unique_lock lock(FMutex);
            while (!part.done) {
                if (!ReadNextPart(lock))
                    FChanged.wait(lock);
            }
        }
        if (part.exception)
            std::rethrow_exception(part.exception);
        if (part.headerLine > 0 && content)
            report.rejected.Add(before + part.headerLine);
        report.rejected.AddShifted(part.report.rejected, before);
        report.replaced.AddShifted(part.report.replaced, before);
        content = content || part.content;
        before += part.lines;
        for (const ReadPoint& p : part.points)
            onPoint(p);
        if (part.failed)
            return part.error;
        {
            const std::lock_guard lock(FMutex);
            part.Clear();
            ++FTaken;
        }
        FChanged.notify_all();
    }
    return 0;
}

void PartedReading::HelperLoop() {
    std::unique_lock lock(FMutex);
    while (!FStopping) {
        if (!ReadNextPart(lock))
            FChanged.wait(lock);
    }
}

bool PartedReading::ReadNextPart(std::unique_lock<std::mutex>& lock) {
    if (FStopping || FNextToRead >= FPartCount || FNextToRead >= FTaken + FWindow)
        return false;
    const std::size_t k = FNextToRead++;
    Part& part = FParts[k % FWindow];
    lock.unlock();
    try {
        ReadPart(k, part);
    } catch (...) {
        part.exception = std::current_exception();
    }
    lock.lock();
    part.done = true;
    FChanged.notify_all();
    return true;
}

void PartedReading::ReadPart(std::size_t k, Part& part) const {
    std::ifstream in(FFileName, std::ios::binary);
    const std::uint64_t from = FFirst + k * FPartBytes;
    const std::uint64_t to = std::min(FEnd, from + FPartBytes);
    const auto fail = [&] {
        part.failed = true;
        part.error = errno ? errno : EIO;
        part.report.rejected.Add(part.lines + 1);
        ++part.lines;
    };
    errno = 0;
    if (!in)
        return fail();
    const std::optional<std::uint64_t> start = k == 0 ? std::optional(from) : LineStartFrom(in, from, to);
    if (!start)
        return fail();
    if (*start >= to)
        return; // inside a line begun before
    const std::optional<std::uint64_t> end = to == FEnd ? std::optional(FEnd) : LineStartFrom(in, to, FEnd);
    if (!end)
        return fail();
    in.clear();
    in.seekg(static_cast<std::streamoff>(*start));
    const std::function<void(ReadPoint&)> keep = [&](ReadPoint& p) { part.points.push_back(std::move(p)); };
    LineInterpreter interpreter(FSettings, keep, part.report);
    const bool read = InterpretLines(in, *end - *start, FEncoding, interpreter);
    part.lines = interpreter.Lines();
    part.content = interpreter.SeenContent();
    part.headerLine = interpreter.HeaderLine();
    if (!read) {
        part.failed = true;
        part.error = errno ? errno : EIO;
    }
}

} // namespace zbiorio
