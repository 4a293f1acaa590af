#include "appcore/AppIni.h"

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

namespace {

struct AppIniPlace {
    std::string path;         // empty: no settings file
    std::string unknownPlace; // where it would be, for the message
};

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
    const std::string localData = GetShellFolder(CSIDL_LOCAL_APPDATA);
    if (localData.empty() || !fs::path(localData).is_absolute())
        return {{}, ShellFolderSource(CSIDL_LOCAL_APPDATA) + "/Halvane/" + fileName};
    fs::path folder = fs::path(localData) / "Terravik";
    if (!IsFolder(folder))
        folder = fs::path(localData) / "Halvane";
    // When it cannot be created, writing the file there fails with the
    // system's reason and the path.
    if (!IsFolder(folder))
        fs::create_directories(folder, ec);
    return {(folder / fileName).string(), {}};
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
                              "nie wiadomo, gdzie jest folder danych użytkownika (zmienna środowiskowa HOME nie jest "
                              "ustawiona albo nie jest ścieżką bezwzględną), a pliku ustawień nie tworzy się obok "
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
