#include "appcore/AppIni.h"

#include "platform/InputFile.h"
#include "platform/IoError.h"
#include "platform/ShellFolders.h"
#include "platform/WholeFile.h"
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

namespace {

struct AppIniPlace {
    std::string path;         // empty: no settings file
    std::string unknownPlace; // where it would be, for the message
};

// The folder of the settings file under a user folder: the suite's folder
// "Terravik" when it exists, else the maker's own "Halvane".
fs::path SettingsFolderIn(const std::string& userFolder) {
    const fs::path suite = fs::path(userFolder) / "Terravik";
    return IsFolder(suite) ? suite : fs::path(userFolder) / "Halvane";
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Earlier versions kept the settings file in the local application data
// folder. When the user has no file in the configuration folder yet but one
// there, it is moved over (copied through the whole-file writer and then
// removed when the two folders lie on different file systems). Answers the
// path to use: `target`, or the old file when it could not be moved, so
// that no setting is ever lost.
fs::path MoveEarlierSettings(const fs::path& target, const std::string& fileName) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec)))
        return target;
    const std::string localData = GetShellFolder(CSIDL_LOCAL_APPDATA);
    if (localData.empty() || !fs::path(localData).is_absolute())
        return target;
    const fs::path earlier = SettingsFolderIn(localData) / fileName;
    if (earlier == target || !IsRegularFile(earlier))
        return target;
    fs::rename(earlier, target, ec);
    if (!ec)
        return target;
    try {
        WriteWholeFile(target.string(), ReadInputFile(earlier.string(), kSettingsInput));
    } catch (const IoError&) {
        return earlier;
    }
    fs::remove(earlier, ec);
    return target;
}

AppIniPlace LocateAppIni() {
    const std::string& program = ProgramPath();
    const std::string fileName = FileNameWithoutExt(program) + ".ini";
    const fs::path programFolder = fs::path(program).parent_path();
    const fs::path besideProgram = programFolder / fileName;
    std::error_code ec;
    if (fs::exists(besideProgram, ec))
        return {besideProgram.string(), {}};

    // A folder relative to whatever the working folder is would be no
    // better a place than the program's own.
    const std::string config = GetShellFolder(CSIDL_APPDATA);
    if (config.empty() || !fs::path(config).is_absolute())
        return {{}, ShellFolderSource(CSIDL_APPDATA) + "/Halvane/" + fileName};
    const fs::path folder = SettingsFolderIn(config);
    // When it cannot be created, writing the file there fails with the
    // system's reason and the path.
    if (!IsFolder(folder))
        fs::create_directories(folder, ec);
    return {MoveEarlierSettings(folder / fileName, fileName).string(), {}};
}

} // namespace

std::string AppIniPath() { return LocateAppIni().path; }

TIniFile* AppIni() { return gAppIni.get(); }

bool OpenAppIni() {
    if (gAppIni)
        return false;
    const AppIniPlace place = LocateAppIni();
    gAppIni = std::make_unique<TIniFile>(place.path);
    if (place.path.empty())
        gAppIni->RefuseWrites(place.unknownPlace,
                              "nie wiadomo, gdzie jest folder konfiguracji użytkownika (zmienna środowiskowa HOME nie "
                              "jest ustawiona albo nie jest ścieżką bezwzględną), a pliku ustawień nie tworzy się obok "
                              "programu");
    gAppIni->Hold();
    return true;
}

void CloseAppIni(bool commit) {
    const std::unique_ptr<TIniFile> ini = std::move(gAppIni);
    if (ini)
        ini->Release(commit);
}

bool IniReadBool(std::string_view section, std::string_view key, bool defaultValue) {
    const ScopedAppIni ini;
    return ini->ReadBool(section.empty() ? std::string_view("Other") : section, key, defaultValue);
}

} // namespace satrove
