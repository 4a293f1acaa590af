#include "appcore/DiagnosticLog.h"

#include "appcore/AppIni.h"
#include "appcore/RegionalFormat.h"
#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "points/TextFiles.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace satrove {
namespace {

bool gLogEnabled = false;
std::string gLogFileName;

// The application's title at start-up: the program file's name up to its
// first point, every letter after the first in lower case.
std::string StartupTitle() {
    std::string name = std::filesystem::path(ProgramPath()).filename().string();
    name = name.substr(0, name.find('.'));
    for (std::size_t i = 1; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z')
            name[i] = static_cast<char>(name[i] + 32);
    return name;
}

void CreateLogFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw IoError(path, SystemErrorText(errno));
    const std::string line = Utf8ToAnsi(StartupTitle() + "  logfile") + "\r\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    const int savedErrno = errno;
    if (std::fclose(file) != 0 || !written)
        throw IoError(path, SystemErrorText(written ? errno : savedErrno));
}

} // namespace

void StartLog() {
    gLogEnabled = IniReadBool("DEBUG", "log", false);
    // No settings file, no log: it is never made beside the program either.
    const std::string settings = AppIniPath();
    gLogFileName = settings.empty() ? std::string() : PathWithoutExt(settings) + ".log";
    if (!gLogEnabled || gLogFileName.empty())
        return;
    std::error_code ec;
    if (!std::filesystem::exists(gLogFileName, ec))
        CreateLogFile(gLogFileName);
    WriteLogLine("*******************");
    WriteLogLine("Uruchomiono program " + ProgramPath());
}

void WriteLogLine(std::string_view text) {
    if (!gLogEnabled)
        return;
    try {
        const double now = NowDateTime();
        std::string line = FormatRegionalDate(now) + " " + FormatRegionalTime(now) + " " + std::string(text);
        // One entry, one line.
        for (char& c : line)
            if (c == '\r' || c == '\n')
                c = ' ';
        line = Utf8ToAnsi(line) + "\r\n";
        if (std::FILE* file = std::fopen(gLogFileName.c_str(), "ab")) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fclose(file);
        }
    } catch (...) {
        // A lost entry must not stop the program.
    }
}

bool LogEnabled() { return gLogEnabled; }

const std::string& LogFileName() { return gLogFileName; }

void StopLog() {
    gLogEnabled = false;
    gLogFileName.clear();
}

} // namespace satrove
