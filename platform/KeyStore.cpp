#include "platform/KeyStore.h"

#include "platform/AnsiText.h"
#include "platform/InputFile.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "platform/ShellFolders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace satrove {
namespace {

std::string Trim(std::string s) {
    auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notBlank));
    s.erase(std::find_if(s.rbegin(), s.rend(), notBlank).base(), s.end());
    return s;
}

// One pair of enclosing double or single quotes is dropped, so a path with
// blanks at its ends may be written in quotes.
std::string Unquote(std::string s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string NormalisePath(std::string keyPath) {
    std::replace(keyPath.begin(), keyPath.end(), '\\', '/');
    std::string out;
    for (char c : keyPath)
        if (!(c == '/' && (out.empty() || out.back() == '/')))
            out += c;
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return Lower(out);
}

} // namespace

std::string UserKeyFilePath() {
    const std::string config = GetShellFolder(CSIDL_APPDATA);
    return config.empty() ? std::string() : config + "/Terravik/keys.ini";
}

std::string InstallationKeyFilePath() { return InstallationKeyFilePath(InstallPrefix()); }

std::string InstallationKeyFilePath(const std::string& installPrefix) {
    return installPrefix.empty() ? std::string() : JoinPath(installPrefix, "lib/satrove/keys.ini");
}

std::optional<std::string> ReadUserKey(const std::string& keyPath, const std::string& name) {
    return ReadUserKey(UserKeyFilePath(), keyPath, name);
}

std::optional<std::string> ReadUserKey(const std::string& file, const std::string& keyPath, const std::string& name) {
    if (file.empty())
        return std::nullopt;
    // A key file that is missing or may not be read holds no key; one that
    // is not a file (a FIFO would keep the program waiting) or is beyond any
    // key file's size is refused.
    std::string content;
    try {
        content = ReadInputFile(file, kKeyFileInput);
    } catch (const InputRefused&) {
        throw;
    } catch (const IoError&) {
        return std::nullopt;
    }
    // Decoded by the rule every text reader follows (a byte-order mark,
    // UTF-16, plausible UTF-8 or Windows-1250); values are UTF-8.
    std::istringstream text(TextToUtf8(content));
    const std::string wantedSection = NormalisePath(keyPath);
    const std::string wantedName = Lower(name);
    bool inSection = false;
    std::string line;
    while (std::getline(text, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            inSection = NormalisePath(line.substr(1, line.size() - 2)) == wantedSection;
            continue;
        }
        if (!inSection)
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        if (Lower(Trim(line.substr(0, eq))) == wantedName)
            return Unquote(Trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

std::optional<std::string> ReadUserKeyPath(const std::string& keyFile, const std::string& keyPath,
                                           const std::string& name) {
    namespace fs = std::filesystem;
    const std::optional<std::string> value = ReadUserKey(keyFile, keyPath, name);
    if (!value || value->empty())
        return std::nullopt;
    const fs::path path(*value);
    if (path.is_absolute())
        return path.lexically_normal().string();
    const fs::path keyFolder = fs::path(keyFile).parent_path();
    if (!keyFolder.is_absolute())
        return std::nullopt;
    return (keyFolder / path).lexically_normal().string();
}

} // namespace satrove
