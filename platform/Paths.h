#pragma once
// Paths travel through the program as UTF-8 texts. These helpers turn such
// a text into a std::filesystem::path and back the same way on every system
// (through char8_t, never through the narrow native encoding, which is not
// UTF-8 on Windows).

#include <filesystem>
#include <string>
#include <system_error>

namespace satrove {

inline std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Whether `path` names an existing regular file (links followed); false for
// an empty text and on any error.
inline bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(PathOf(path), ec);
}

// `name` inside `folder`, with one separator between them (separators at
// the end of the folder are dropped, the root is kept).
inline std::string JoinPath(std::string folder, const std::string& name) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder == "/" ? folder + name : folder + "/" + name;
}

} // namespace satrove
