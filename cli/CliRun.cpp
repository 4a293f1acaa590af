#include "cli/CliRun.h"

#include "cli/CliOptions.h"
#include "cli/CliProgress.h"
#include "fieldbook/DateTime.h"
#include "fieldbook/RawRecords.h"
#include "generator/FilesInUse.h"
#include "generator/GenerateRawFile.h"
#include "geodesy/GeoidGrids.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/StandardStreams.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#ifndef SATROVE_VERSION
#define SATROVE_VERSION "unknown"
#endif

namespace satrove {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "satrove-cli";

class StreamMessages : public UserMessages {
public:
    StreamMessages(std::ostream& err, TerminalProgress& progress) : FErr(err), FProgress(progress) {}
    void Show(MessageKind kind, std::string_view text) override {
        FProgress.Wipe();
        const char* label = kind == MessageKind::Error ? "błąd: " : kind == MessageKind::Warning ? "uwaga: " : "";
        FErr << kProgram << ": " << label << text << '\n';
    }

private:
    std::ostream& FErr;
    TerminalProgress& FProgress;
};

double Today() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    return local ? EncodeDate(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday) : 0.0;
}

bool HasGridExtension(const std::string& name) {
    if (name.size() <= 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == ".gsf";
}

bool HasFolder(const std::string& grid) {
    return grid.find('/') != std::string::npos || grid.find('\\') != std::string::npos;
}

std::string FolderList(const std::vector<std::string>& folders) {
    std::string list;
    for (const std::string& folder : folders)
        list += (list.empty() ? "" : ", ") + folder;
    return list;
}

// Fills GridFolder and GridName; false with a message in `error`. A name is
// looked up among the grids the window lists, in the same order, so that
// both programs default to the same grid.
bool ResolveGrid(std::string grid, const std::string& installPrefix, GenerationOptions& options, std::string& error) {
    // A path: with a folder, or a file name ending in ".gsf" (any case) that
    // names an existing file.
    if (!grid.empty() && (HasFolder(grid) || (HasGridExtension(grid) && FileExists(grid)))) {
        const fs::path path = PathOf(grid);
        if (!HasGridExtension(grid)) {
            error = "plik siatki geoidy musi mieć rozszerzenie „.gsf”: " + grid;
            return false;
        }
        if (!FileExists(grid)) {
            error = "nie ma pliku siatki geoidy " + grid;
            return false;
        }
        const std::string folder = Utf8Of(path.parent_path());
        options.GridFolder = folder.empty() ? std::string() : folder + "/";
        options.GridName = Utf8Of(path.stem());
        options.GridExtension = Utf8Of(path.extension());
        return true;
    }
    // An installed grid by its name, or by its file name.
    if (HasGridExtension(grid))
        grid.resize(grid.size() - 4);
    const std::vector<std::string> folders = GeoidGridFolders(installPrefix);
    const std::vector<GeoidGridEntry> grids = ListGeoidGrids(folders);
    if (grids.empty()) {
        error = NoGeoidGridsText(folders) + " Można też wskazać plik opcją --grid PLIK.gsf.";
        return false;
    }
    const std::size_t chosen = grid.empty() ? DefaultGeoidGrid(grids) : FindGeoidGrid(grids, grid);
    if (chosen == std::string::npos) {
        std::string list;
        for (const GeoidGridEntry& entry : grids)
            list += (list.empty() ? "" : ", ") + entry.Name;
        error = "nie ma siatki geoidy „" + grid + "” w folderach " + FolderList(folders) + " (są: " + list + ")";
        return false;
    }
    options.GridFolder = grids[chosen].Folder;
    options.GridName = grids[chosen].Name;
    return true;
}

// Whether what was printed on `stream` reached its file; when not, says so
// on `err` (which may fail as well: the exit code still tells).
bool Printed(std::ostream& stream, std::ostream& err, const std::string& what, const std::string& note = {}) {
    errno = 0;
    stream.flush();
    if (stream)
        return true;
    const int errnum = errno;
    err << kProgram << ": nie można wypisać " << what << (errnum != 0 ? " (" + SystemErrorText(errnum) + ")" : "")
        << note << '\n';
    err.flush();
    return false;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const std::string& installPrefix,
           const CliTerminal& terminal) {
    // On the heap: GCC 12 mistakes the inlined clean-up of a stack request
    // for a free of a non-heap object.
    const auto owned = std::make_unique<CliRequest>();
    CliRequest& request = *owned;
    std::string error;
    if (!ParseCliArguments(args, request, error)) {
        err << kProgram << ": " << error << "\nPomoc: " << kProgram << " --help\n";
        // A number outside its range is refused like the run's own checks.
        return request.OutOfRange ? CliExitRefused : CliExitBadInput;
    }
    if (request.Help) {
        out << CliUsage();
        return Printed(out, err, "pomocy") ? CliExitSuccess : CliExitBadInput;
    }
    if (request.Version) {
        out << kProgram << " " << SATROVE_VERSION << '\n';
        return Printed(out, err, "wersji") ? CliExitSuccess : CliExitBadInput;
    }

    GenerationOptions& options = request.Options;
    if (options.RawFile.empty())
        options.RawFile = ProposedRawFile(options.DetailPointsFile);
    else if (options.RawFile == "-")
        options.RawFile = "/dev/stdout";
    if (!request.StartDateGiven)
        options.StartDate = Today();
    if (!ResolveGrid(request.Grid, installPrefix, options, error)) {
        err << kProgram << ": " << error << '\n';
        return CliExitBadInput;
    }

    // The run's own generator: the seed given, or one from the clock.
    TRandom rng;
    if (request.Seed)
        rng.SetSeed(*request.Seed);
    else
        rng.Randomize();

    options.FilesInUse = InstallationFilesInUse(installPrefix);
    // The RAW file on the standard output (by identity: a pipe, or the file
    // it was redirected to) takes it whole; the summary goes with the
    // messages then.
    std::ostream& summary = IsStandardOutput(options.RawFile) ? err : out;
    TerminalProgress progress(err);
    StreamMessages messages(err, progress);
    // The RAW file replaces the output only when it is complete, so a run
    // stopped midway leaves the output as it was.
    const auto stopped = [&](const std::string& reason) {
        err << kProgram << ": " << reason << " Generowanie przerwane; plik RAW „" << options.RawFile
            << "” nie został utworzony ani zmieniony.\n";
        return CliExitBadInput;
    };
    GenerationContext context{rng, messages};
    context.InstallPrefix = installPrefix;
    context.Watch.Stop = terminal.Stop;
    if (terminal.ShowProgress)
        context.Watch.Progress = [&progress](const RunProgress& now) { progress.Show(now); };
    const RunResult result = GenerateRawFile(options, context);
    progress.Wipe();
    switch (result.Status) {
    case RunStatus::Written:
        break;
    case RunStatus::Refused:
        return CliExitRefused; // the reason has been told
    case RunStatus::Reported:
        return CliExitBadInput; // the reason has been told
    case RunStatus::BadInput:
        err << kProgram << ": " << result.Text << '\n';
        return CliExitBadInput;
    case RunStatus::OutOfMemory:
        return stopped("Brak pamięci.");
    case RunStatus::ProgramError:
        return stopped(result.Text + ".");
    case RunStatus::Stopped:
        err << kProgram << ": Przerwano; plik RAW „" << options.RawFile << "” nie został utworzony ani zmieniony.\n";
        return CliExitInterrupted;
    }
    summary << RunSummary(options, result) << '\n';
    // The file is whole, but a summary that did not reach its reader is a
    // failure a script must see.
    return Printed(summary, err, "podsumowania", "; plik RAW „" + options.RawFile + "” został zapisany")
               ? CliExitSuccess
               : CliExitBadInput;
}

} // namespace satrove
