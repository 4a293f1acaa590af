#include "points/ImportBridge.h"

#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "platform/SharedLibrary.h"
#include "points/GeoPointGNSS.h"
#include "points/MessageTexts.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace satrove {
namespace {

extern "C" {
typedef void (*TGetFormats)(char* buffer, std::int32_t capacity);
typedef void (*TImportTxtSetup)(std::int32_t setting1, std::int32_t setting2, const char* separator,
                                const char* columns);
typedef void (*TPointCallback)(const char* nr, const char* code, double x, double y, double h);
typedef void (*TLoadGeoPntBase)(TPointCallback callback, const char* fileName);
typedef std::int32_t (*TGetLines)(std::int32_t* lineNumbers, std::int32_t capacity);
typedef std::int32_t (*TGetLoadError)();
typedef void (*TSetReadThreads)(std::int32_t threads);
}

constexpr const char* kUserKey = "Software/Terravik/Punktor";

// A Windows-1250 number or code as the program keeps it: UTF-8, cut to
// `capacity` characters; the usual short ASCII text as it is.
std::string_view KeptText(std::string_view ansi, std::size_t capacity, std::string& scratch) {
    if (ansi.size() <= capacity && IsAscii(ansi))
        return ansi;
    scratch = FitPointText(AnsiToUtf8(ansi), capacity);
    return scratch;
}

// The points the library hands over during one import, up to a limit.
// Their texts are cut as they arrive, so memory follows the points read,
// not the length of their lines.
struct PointCollector {
    PointCollector(ImportedPoints& into, std::size_t most) : points(into), limit(most) {}

    ImportedPoints& points;
    std::size_t limit;
    bool overflow = false;
    std::string nrScratch;
    std::string codeScratch;

    void Add(const char* nr, const char* code, double x, double y, double h) {
        if (overflow)
            return;
        if (points.Size() >= limit) {
            overflow = true;
            return;
        }
        points.Add(KeptText(nr ? nr : "", PointNameCapacity, nrScratch),
                   KeptText(code ? code : "", PointCodeCapacity, codeScratch), x, y, h);
    }
};

// The library's callback carries nothing but the point (its C interface is
// fixed), so it finds the collector of the import that its thread runs
// here. Set only while LoadGeoPntBase runs, by CollectPoints alone.
thread_local PointCollector* gCollector = nullptr;

} // namespace

extern "C" {
static void CollectPoint(const char* nr, const char* code, double x, double y, double h) {
    if (gCollector)
        gCollector->Add(nr, code, x, y, h);
}
}

namespace {

std::string UnavailableText(const std::string& reason) {
    std::string text = Localized(msg::NoPunktor);
    if (!reason.empty())
        text += "\n" + reason;
    return text;
}

std::string LoadFailureText(const std::string& path, std::string reason) {
    // The system's reason often names the file already.
    if (reason.rfind(path + ": ", 0) == 0)
        reason.erase(0, path.size() + 2);
    return Localized(msg::ExchangeLibraryUnusable, {path, reason});
}

// The library's filter text, or empty with `reason` telling why when the
// library was found but could not be used.
std::string ReadFormats(const ImportSetup& setup, std::string& reason) {
    reason.clear();
    const std::string path = LocateExchangeLibrary(setup);
    if (path.empty())
        return {};
    SharedLibrary library;
    if (!library.Open(path)) {
        reason = LoadFailureText(path, library.Error());
        return {};
    }
    const auto getFormats = library.Function<TGetFormats>("GetFormats");
    if (!getFormats) {
        reason = LoadFailureText(path, library.Error());
        return {};
    }
    std::array<char, 1001> buffer{};
    getFormats(buffer.data(), 1000);
    buffer.back() = '\0';
    std::string formats = AnsiToUtf8(buffer.data());
    if (formats.empty())
        reason = LoadFailureText(path, Localized(msg::ExchangeLibraryNoFormats));
    return formats;
}

// Runs the library's import of `fileName` on this thread, its points into
// `collector`.
void CollectPoints(TLoadGeoPntBase load, const std::string& fileName, PointCollector& collector) {
    struct Scope {
        explicit Scope(PointCollector& c) { gCollector = &c; }
        ~Scope() { gCollector = nullptr; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    } scope(collector);
    // File names travel in the file system's own encoding, so any name opens.
    load(CollectPoint, fileName.c_str());
}

// The lines a report function of the library names; none without one.
ImportedLines ReportedLines(TGetLines report) {
    ImportedLines lines;
    if (!report)
        return lines;
    std::array<std::int32_t, kReportedLines> numbers{};
    lines.Count = std::max(report(numbers.data(), kReportedLines), 0);
    lines.First.assign(numbers.begin(), numbers.begin() + std::min(lines.Count, kReportedLines));
    return lines;
}

// One paragraph of the import warning: `message` with the file (%1), the
// number of lines (%2) and the first of their numbers (%3); empty when the
// report names no line.
std::string LinesText(const ImportedLines& lines, const std::string& fileName, const MessageText& message) {
    const int count = lines.Count;
    if (count <= 0)
        return {};
    std::string numbers;
    for (std::size_t i = 0; i < lines.First.size(); ++i)
        numbers += (i ? ", " : "") + std::to_string(lines.First[i]);
    if (count > static_cast<int>(lines.First.size()))
        numbers += ", …";
    return Localized(message, {fileName, std::to_string(count), numbers});
}

} // namespace

std::string ExchangeLibraryFileName() { return "libzbiorio.so"; }

std::string LocateExchangeLibrary(const ImportSetup& setup) {
    // Only ever an absolute path: a library is never looked for in the
    // working folder, nor along the system's library path.
    const auto absoluteIn = [](const std::string& folder) {
        if (folder.empty() || !std::filesystem::path(folder).is_absolute())
            return std::string();
        return JoinPath(folder, ExchangeLibraryFileName());
    };
    // The library in the folder a key file names, or empty.
    const auto namedBy = [&absoluteIn](const std::string& keyFile) {
        std::optional<std::string> folder;
        try {
            folder = ReadUserKeyPath(keyFile, kUserKey, "path");
        } catch (const IoError& error) {
            // A key file that is not a file is not waited on; the other
            // places are still searched.
            Messages().Warning(Fill(msg::KeyFileSkipped, {error.Path(), error.Reason()}));
        }
        const std::string candidate = folder ? absoluteIn(*folder) : std::string();
        return FileExists(candidate) ? candidate : std::string();
    };
    std::string candidate = namedBy(setup.KeyFile);
    if (candidate.empty())
        candidate = namedBy(setup.InstallationKeyFile);
    if (candidate.empty())
        candidate = absoluteIn(setup.ProgramFolder);
    return !candidate.empty() && FileExists(candidate) ? candidate : std::string();
}

std::string GetSupportedFormats(const ImportSetup& setup) {
    std::string reason;
    std::string formats = ReadFormats(setup, reason);
    if (formats.rfind("Obs", 0) == 0) {
        const auto bar = formats.find('|');
        if (bar != std::string::npos)
            formats = LocalizedMessage("msgSupportedFormats", "Obsługiwane typy") + "|" + formats.substr(bar + 1);
    }
    ReplaceAllText(formats, "pliki tekstowe", LocalizedMessage("msgTextFiles", "pliki tekstowe"));
    ReplaceAllText(formats, "wszystkie pliki", LocalizedMessage("msgAllFiles", "wszystkie pliki"));
    return formats;
}

bool ExchangeLibraryAvailable(const ImportSetup& setup) {
    std::string reason;
    if (!ReadFormats(setup, reason).empty())
        return true;
    Messages().ShowWithHelp(MessageKind::Warning, UnavailableText(reason), ManualPointLists);
    return false;
}

void ImportedPoints::Add(std::string_view nr, std::string_view code, double x, double y, double h) {
    if (FBlocks.empty() || FBlocks.back().Entries.size() == kBlockSize) {
        Block& block = FBlocks.emplace_back();
        block.Entries.reserve(kBlockSize);
        block.Texts.reserve(kBlockSize * kTextBytes);
        PrepareForWriting(block.Entries.data(), kBlockSize * sizeof(Entry));
        PrepareForWriting(block.Texts.data(), kBlockSize * kTextBytes);
    }
    Block& block = FBlocks.back();
    block.Entries.push_back(
        Entry{x, y, h, static_cast<std::uint32_t>(nr.size()), static_cast<std::uint32_t>(code.size())});
    block.Texts.append(nr);
    block.Texts.append(code);
    ++FCount;
}

PointListResult ImportPointList(const std::string& fileName, const ImportSetup& setup) {
    PointListResult result;
    if (!ExchangeLibraryAvailable(setup))
        return result;
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) {
        result.Read = true;
        result.Error = ENOENT;
        return result;
    }
    const std::string path = LocateExchangeLibrary(setup);
    if (path.empty()) {
        Messages().ShowWithHelp(MessageKind::Warning, UnavailableText({}), ManualPointLists);
        return result;
    }
    SharedLibrary library;
    if (!library.Open(path)) {
        Messages().ShowWithHelp(MessageKind::Warning, UnavailableText(LoadFailureText(path, library.Error())),
                                ManualPointLists);
        return result;
    }
    const auto load = library.Function<TLoadGeoPntBase>("LoadGeoPntBase");
    const auto textSetup = load ? library.Function<TImportTxtSetup>("ImportTxtSetup") : nullptr;
    if (!load || !textSetup) {
        Messages().ShowWithHelp(MessageKind::Warning, UnavailableText(LoadFailureText(path, library.Error())),
                                ManualPointLists);
        return result;
    }
    // Optional: a library without them simply reports nothing.
    const auto rejected = library.Function<TGetLines>("GetRejectedLines");
    const auto replaced = library.Function<TGetLines>("GetReplacedLines");
    const auto loadError = library.Function<TGetLoadError>("GetLoadError");
    const auto readThreads = library.Function<TSetReadThreads>("SetReadThreads");

    textSetup(1, 1, " ", "NXYHK");
    if (readThreads)
        readThreads(static_cast<std::int32_t>(std::min(setup.Threads, 256u)));
    PointCollector collector(result.Points, setup.PointLimit);
    CollectPoints(load, fileName, collector);
    if (loadError)
        result.Error = loadError();

    if (collector.overflow) {
        result.Points.Clear();
        Messages().Warning(Localized(msg::TooManyPoints, {std::to_string(setup.PointLimit), fileName}));
        return result;
    }
    result.Read = true;
    result.Rejected = ReportedLines(rejected);
    result.Replaced = ReportedLines(replaced);

    // One warning names every line that was skipped or not read as written.
    const std::string badLines = LinesText(result.Rejected, fileName, msg::BadPointLines);
    const std::string replacedLines = LinesText(result.Replaced, fileName, msg::ReplacedPointChars);
    if (!badLines.empty() || !replacedLines.empty())
        Messages().Warning(badLines + (badLines.empty() || replacedLines.empty() ? "" : "\n") + replacedLines);
    return result;
}

} // namespace satrove
