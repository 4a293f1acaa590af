/*
 * Builds a flat list of paths, each paired with a Polish role text, from the running program's
 * folder, the installation prefix and the user's folders. Fixed names are joined to their folders
 * without asking whether the file exists, while the programs folder and the geoid grid folders are
 * walked on disk. Folders that come back empty are skipped, so an empty prefix still gives a list.
 * Nothing removes duplicates, so one path can appear more than once.
 */
#include "generator/FilesInUse.h"

#include "geodesy/GeoidGrids.h"
#include "platform/KeyStore.h"
#include "platform/Paths.h"
#include "platform/ShellFolders.h"

#include <filesystem>
#include <system_error>

namespace satrove {
namespace {

namespace fs = std::filesystem;

// Entries looked at in a folder the user may point anywhere (the programs
// folder): enough for any installation, never a walk through a whole disk.
constexpr int kMaxEntries = 10000;

// Every file below `folder` (links followed to files, not into folders).
void AddFilesBelow(std::vector<FileInUse>& files, const char* role, const std::string& folder) {
    if (folder.empty())
        return;
    std::error_code ec;
    fs::recursive_directory_iterator it(PathOf(folder), fs::directory_options::skip_permission_denied, ec);
    // The cap counts folders as well as files, and applies to each call separately. An error on
    // opening leaves the loop unentered; one while advancing ends the walk but keeps the files
    // already added.
    for (int seen = 0; !ec && it != fs::recursive_directory_iterator() && seen < kMaxEntries;
         it.increment(ec), ++seen) {
        // A separate error code keeps a failed type query from ending the walk. Such an entry, a
        // dangling link for example, counts as no directory and is listed.
        std::error_code kind;
        if (!it->is_directory(kind))
            files.push_back({role, Utf8Of(it->path())});
    }
}

} // namespace

std::vector<FileInUse> InstallationFilesInUse(const std::string& installPrefix) {
    std::vector<FileInUse> files;
    const auto add = [&files](const char* role, const std::string& folder, const std::string& name) {
        if (!folder.empty())
            files.push_back({role, JoinPath(folder, name)});
    };
    // The running program's folder comes first when it is known, which the zone file entries at
    // the end rely on. If it is also <prefix>/bin, it is held twice.
    std::vector<std::string> programFolders;
    for (const std::string& folder :
         {ExecutableFolder(), installPrefix.empty() ? std::string() : JoinPath(installPrefix, "bin")})
        if (!folder.empty())
            programFolders.push_back(folder);

    files.push_back({"plik kluczy", UserKeyFilePath()});
    if (!installPrefix.empty())
        files.push_back({"plik kluczy", InstallationKeyFilePath(installPrefix)});

    // The settings files in the configuration folder, and where earlier
    // versions kept them.
    const std::string config = GetShellFolder(CSIDL_APPDATA);
    const std::string localData = GetShellFolder(CSIDL_LOCAL_APPDATA);
    // With two program folders and both user folders known, each settings name gives 2 + 2 * 2 = 6
    // entries.
    for (const auto& [name, role] : {std::pair{"satrove.ini", "plik ustawień programu satrove"},
                                     std::pair{"epokar.ini", "plik ustawień przeglądarki epokar"}}) {
        for (const std::string& folder : programFolders)
            add(role, folder, name);
        for (const std::string& user : {config, localData})
            if (!user.empty())
                for (const char* maker : {"Terravik", "Halvane"})
                    add(role, JoinPath(user, maker), name);
    }

    for (const std::string& folder : programFolders) {
        for (const char* program : {"satrove", "satrove-cli", "satrove-grid", "epokar"})
            add("program instalacji", folder, program);
        add("biblioteka instalacji", folder, "libzbiorio.so");
        add("instrukcja obsługi", folder, "Satrove_instrukcja.pdf");
    }
    if (!installPrefix.empty()) {
        add("biblioteka instalacji", JoinPath(installPrefix, "lib/satrove"), "libzbiorio.so");
        add("instrukcja obsługi", JoinPath(installPrefix, "share/doc/satrove"), "Satrove_instrukcja.pdf");
        add("instrukcja obsługi", JoinPath(installPrefix, "share/satrove"), "Satrove_instrukcja.pdf");
    }
    AddFilesBelow(files, "program instalacji", GetShellFolder(CSIDL_PROGRAM_FILES, installPrefix));

    for (const std::string& folder : GeoidGridFolders(installPrefix))
        AddFilesBelow(files, "siatka geoidy", folder);

    // Every place the zone file is looked for, not only the one read now.
    for (const int csidl : {CSIDL_APPDATA, CSIDL_COMMON_APPDATA})
        add("plik stref układów współrzędnych", GetShellFolder(csidl, installPrefix),
            "Terravik/Common/Transf/proj.txt");
    // The guard is needed because front() on an empty vector is undefined. Only the first program
    // folder is used here, so <prefix>/bin counts only when the running program's folder is
    // unknown.
    if (!programFolders.empty()) {
        add("plik stref układów współrzędnych", programFolders.front(), "Transf/proj.txt");
        add("plik stref układów współrzędnych", programFolders.front(), "proj.txt");
    }
    return files;
}

} // namespace satrove
