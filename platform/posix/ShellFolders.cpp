/*
 * Works out folders from environment variables, the place of the running program and fixed paths.
 * A variable counts only when it holds an absolute path; otherwise a default under the home
 * folder, the install prefix or /tmp is used. GetShellFolder with one argument finds the install
 * prefix where it is needed and leaves the choice to the version with two. An empty result means
 * the folder could not be determined.
 */
#include "platform/ShellFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace satrove {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string Home() {
    std::string home = Env("HOME");
    return home;
}

std::string StripTrailingSlash(std::string path) {
    // A lone "/" is kept, since removing it would leave no path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string XdgOr(const char* variable, const char* homeRelative) {
    std::string value = Env(variable);
    if (!value.empty() && value.front() == '/')
        return value;
    const std::string home = Home();
    if (home.empty())
        return {};
    return home + "/" + homeRelative;
}

} // namespace

std::string ExecutablePath() {
    std::error_code ec;
    // The link names the running program itself, whatever the current folder or the way it was
    // started.
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string ExecutableFolder() {
    const std::string exe = ExecutablePath();
    if (exe.empty())
        return {};
    return std::filesystem::path(exe).parent_path().string();
}

std::string TempFolder() {
    std::string folder = Env("TMPDIR");
    if (folder.empty() || folder.front() != '/')
        folder = "/tmp";
    folder = StripTrailingSlash(folder);
    // The result ends in one slash, so a file name can be appended directly: "/var/tmp//" becomes
    // "/var/tmp/".
    return folder == "/" ? folder : folder + "/";
}

std::string InstallPrefix() {
    const std::filesystem::path folder = ExecutableFolder();
    // "/usr/bin/satrove" gives "/usr", while "/opt/satrove/satrove" gives "/opt/satrove".
    if (folder.filename() == "bin")
        return folder.parent_path().string();
    return folder.string();
}

std::string ProgramDocumentPath(const std::string& programPath, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
    const std::filesystem::path beside = folder / name;
    std::error_code ec;
    // A document beside the program wins even in a bin folder. If it is not there,
    // "/usr/bin/satrove" leads to "/usr/share/doc/satrove".
    if (folder.filename() != "bin" || std::filesystem::exists(beside, ec))
        return beside.string();
    return (folder.parent_path() / "share/doc/satrove" / name).string();
}

std::string GetShellFolder(int csidl) {
    switch (csidl) {
    case CSIDL_COMMON_APPDATA:
    case CSIDL_PROGRAM_FILES_COMMON:
    case CSIDL_PROGRAM_FILES:
        // Only these folders depend on the prefix, so the program's location is looked up just for
        // them.
        return GetShellFolder(csidl, InstallPrefix());
    default:
        return GetShellFolder(csidl, std::string());
    }
}

std::string ShellFolderSource(int csidl) {
    switch (csidl) {
    case CSIDL_PERSONAL:
        // The text keeps $HOME unexpanded and does not look at the environment.
        return "$HOME/Documents";
    case CSIDL_APPDATA:
        return "$HOME/.config";
    case CSIDL_LOCAL_APPDATA:
        return "$HOME/.local/share";
    default:
        return {};
    }
}

std::string GetShellFolder(int csidl, const std::string& prefix) {
    std::string result;
    switch (csidl) {
    case CSIDL_PERSONAL: {
        result = Env("XDG_DOCUMENTS_DIR");
        if (result.empty() || result.front() != '/')
            result = Home().empty() ? std::string() : Home() + "/Documents";
        break;
    }
    case CSIDL_APPDATA:
        result = XdgOr("XDG_CONFIG_HOME", ".config");
        break;
    case CSIDL_LOCAL_APPDATA:
        result = XdgOr("XDG_DATA_HOME", ".local/share");
        break;
    case CSIDL_COMMON_APPDATA:
    case CSIDL_PROGRAM_FILES_COMMON: {
        // An empty prefix must stay empty, or the result would be "/share" in the root folder.
        result = prefix.empty() ? std::string() : StripTrailingSlash(prefix) + "/share";
        break;
    }
    case CSIDL_WINDOWS:
        result = "/";
        break;
    case CSIDL_SYSTEM:
        result = "/usr/bin";
        break;
    case CSIDL_PROGRAM_FILES: {
        result = Env("SATROVE_PROGRAMS_DIR");
        if (result.empty() || result.front() != '/') {
            result = prefix.empty() ? std::string() : StripTrailingSlash(prefix) + "/lib/satrove/programs";
        }
        break;
    }
    default:
        break;
    }
    // Values taken from the environment may end in a slash; "/" itself is left alone.
    if (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

} // namespace satrove
