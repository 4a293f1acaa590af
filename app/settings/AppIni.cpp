/*
 * Finds the settings file and keeps it open as one object shared by the whole process. Opening
 * works out the path from the program path, so that path has to be set before the first open;
 * changing it later does not touch an object already open.
 */
#include "app/settings/AppIni.h"

#include "platform/ShellFolders.h"
#include "points/TextFiles.h"

#include <filesystem>
#include <memory>

namespace satrove {
namespace {

namespace fs = std::filesystem;

std::string gProgramPath;
std::unique_ptr<TIniFile> gAppIni;

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

} // namespace

const std::string& ProgramPath() {
    if (gProgramPath.empty())
        gProgramPath = ExecutablePath();
    return gProgramPath;
}

void SetProgramPath(std::string path) { gProgramPath = std::move(path); }

std::string AppIniPath() {
    const std::string& program = ProgramPath();
    const std::string fileName = FileNameWithoutExt(program) + ".ini";
    const fs::path programFolder = fs::path(program).parent_path();
    const fs::path besideProgram = programFolder / fileName;
    std::error_code ec;
    // With an error code instead of an exception, a path that cannot be examined counts as absent
    // and the search goes on.
    if (fs::exists(besideProgram, ec))
        return besideProgram.string();

    const std::string localData = GetShellFolder(CSIDL_LOCAL_APPDATA);
    if (localData.empty())
        return besideProgram.string();
    fs::path folder = fs::path(localData) / "Terravik";
    if (!IsFolder(folder))
        folder = fs::path(localData) / "Halvane";
    if (!IsFolder(folder)) {
        fs::create_directories(folder, ec);
        // The folder itself is tested, not the error code, so one that appeared in the meantime is
        // accepted too.
        if (!IsFolder(folder))
            folder = programFolder;
    }
    return (folder / fileName).string();
}

TIniFile* AppIni() { return gAppIni.get(); }

bool OpenAppIni() {
    if (gAppIni)
        return false;
    gAppIni = std::make_unique<TIniFile>(AppIniPath());
    gAppIni->Hold();
    return true;
}

void CloseAppIni(bool commit) {
    // Emptying the global first means AppIni() is already null during Release, and the object is
    // freed even if Release throws.
    const std::unique_ptr<TIniFile> ini = std::move(gAppIni);
    if (ini)
        ini->Release(commit);
}

bool IniReadBool(std::string_view section, std::string_view key, bool defaultValue) {
    const ScopedAppIni ini;
    return ini->ReadBool(section.empty() ? std::string_view("Other") : section, key, defaultValue);
}

} // namespace satrove
