#include "points/ImportBridge.h"

#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "platform/SharedLibrary.h"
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
typedef void (*TLoadGeoPntBase)(TPointCallback callback, const char* fileName);
typedef std::int32_t (*TGetLines)(std::int32_t* lineNumbers, std::int32_t capacity);
typedef std::int32_t (*TGetLoadError)();
typedef void (*TSetReadThreads)(std::int32_t threads);
}

constexpr const char* kUserKey = "Software/Terravik/Punktor";
// How many numbers of unreadable lines the warning lists.
constexpr int kReportedLines = 10;

// Why the file of this thread's last import could not be read.
thread_local int gLastImportError = 0;

// The running import of this thread: the caller's callback, the most points
// it takes and the count of the points passed on to it.
struct RunningImport {
    TPointCallback forward = nullptr;
    std::size_t limit = 0;
    std::size_t points = 0;
    bool overflow = false;
};
thread_local RunningImport* gRunningImport = nullptr;

} // namespace

// Stands between the library and the caller's callback, counting the points.
extern "C" {
static void CountingCallback(const char* nr, const char* code, double x, double y, double h) {
    RunningImport* run = gRunningImport;
    if (!run || run->overflow)
        return;
    if (++run->points > run->limit) {
        run->overflow = true;
        return;
    }
    run->forward(nr, code, x, y, h);
}
}

namespace {

std::string UnavailableText(const std::string& reason) {
    std::string text = LocalizedMessage("msgNoPunktor", "Nie znalazłem programu Punktor. Program ten jest wymagany "
                                                        "do korzystania z baz współrzędnych punktów.");
    if (!reason.empty())
        text += "\n" + reason;
    return text;
}

std::string LoadFailureText(const std::string& path, std::string reason) {
    // The system's reason often names the file already.
    if (reason.rfind(path + ": ", 0) == 0)
        reason.erase(0, path.size() + 2);
    return LocalizedMessage("msgExchangeLibraryUnusable", "Nie można użyć biblioteki") + " " + path + ": " + reason;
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
        reason =
            LoadFailureText(path, LocalizedMessage("msgNoFormats", "biblioteka nie podaje obsługiwanych typów plików"));
    return formats;
}

// One paragraph of the import warning from a report function of the
// library: `message` with the file (%1), the number of lines (%2) and the
// first of their numbers (%3); empty when the report names no line.
std::string LinesText(TGetLines report, const std::string& fileName, const std::string& message) {
    if (!report)
        return {};
    std::array<std::int32_t, kReportedLines> lines{};
    const int count = report(lines.data(), kReportedLines);
    if (count <= 0)
        return {};
    const int listed = std::min(count, kReportedLines);
    std::string numbers;
    for (int i = 0; i < listed; ++i)
        numbers += (i ? ", " : "") + std::to_string(lines[static_cast<std::size_t>(i)]);
    if (count > listed)
        numbers += ", …";
    std::string text = message;
    ReplaceAllText(text, "%1", fileName);
    ReplaceAllText(text, "%2", std::to_string(count));
    ReplaceAllText(text, "%3", numbers);
    return text;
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
    std::string candidate;
    std::optional<std::string> folder;
    try {
        folder = ReadUserKeyPath(setup.KeyFile, kUserKey, "path");
    } catch (const IoError& error) {
        // A key file that is not a file is not waited on; the program's
        // own folder is still searched.
        Messages().Warning("plik kluczy " + error.Path() + " pominięty: " + error.Reason());
    }
    if (folder)
        candidate = absoluteIn(*folder);
    if (candidate.empty() || !FileExists(candidate))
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
    Messages().Warning(UnavailableText(reason));
    return false;
}

bool ImportPoints(TPointCallback callback, const std::string& fileName, const ImportSetup& setup) {
    gLastImportError = 0;
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) {
        gLastImportError = ENOENT;
        return true;
    }
    const std::string path = LocateExchangeLibrary(setup);
    if (path.empty()) {
        Messages().Warning(UnavailableText({}));
        return false;
    }
    SharedLibrary library;
    if (!library.Open(path)) {
        Messages().Warning(UnavailableText(LoadFailureText(path, library.Error())));
        return false;
    }
    const auto load = library.Function<TLoadGeoPntBase>("LoadGeoPntBase");
    const auto textSetup = load ? library.Function<TImportTxtSetup>("ImportTxtSetup") : nullptr;
    if (!load || !textSetup) {
        Messages().Warning(UnavailableText(LoadFailureText(path, library.Error())));
        return false;
    }
    // Optional: a library without them simply reports nothing.
    const auto rejected = library.Function<TGetLines>("GetRejectedLines");
    const auto replaced = library.Function<TGetLines>("GetReplacedLines");
    const auto loadError = library.Function<TGetLoadError>("GetLoadError");
    const auto readThreads = library.Function<TSetReadThreads>("SetReadThreads");

    textSetup(1, 1, " ", "NXYHK");
    if (readThreads)
        readThreads(static_cast<std::int32_t>(std::min(setup.Threads, 256u)));
    RunningImport run{callback, setup.PointLimit};
    gRunningImport = &run;
    // File names travel in the file system's own encoding, so any name opens.
    load(CountingCallback, fileName.c_str());
    gRunningImport = nullptr;
    if (loadError)
        gLastImportError = loadError();

    if (run.overflow) {
        std::string text = LocalizedMessage("msgTooManyPoints", "Plik zawiera zbyt wiele punktów (więcej niż %1). "
                                                                "Nie wczytano żadnego punktu z pliku:");
        ReplaceAllText(text, "%1", std::to_string(setup.PointLimit));
        Messages().Warning(text + "\n" + fileName);
        return false;
    }

    // One warning names every line that was skipped or not read as written.
    const std::string badLines =
        LinesText(rejected, fileName,
                  LocalizedMessage("msgBadPointLines", "Plik %1: pominięto wiersze, których nie można odczytać jako "
                                                       "punktów (liczba wierszy: %2). Numery wierszy: %3."));
    const std::string replacedLines = LinesText(
        replaced, fileName,
        LocalizedMessage("msgReplacedPointChars", "Plik %1: znaki, których nie ma w kodowaniu Windows-1250, "
                                                  "zapisano jako „?” (liczba wierszy: %2). Numery wierszy: %3."));
    if (!badLines.empty() || !replacedLines.empty())
        Messages().Warning(badLines + (badLines.empty() || replacedLines.empty() ? "" : "\n") + replacedLines);
    return true;
}

int LastImportError() { return gLastImportError; }

} // namespace satrove
