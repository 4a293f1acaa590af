#include "appcore/ExecuteFile.h"

#include "platform/Shell.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace satrove {

namespace {

// A local path as a file address, every byte outside the unreserved set
// and "/" percent-encoded.
std::string FileAddress(const std::string& path) {
    std::string address = "file://";
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            address += ch;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}

bool DesktopAction(const ExecuteRequest& request) {
    if (request.file.empty())
        return false;
    if (request.arguments.empty()) {
        // A local document with no program for its type would only make the
        // opener fail where nobody sees it.
        std::error_code ec;
        if (std::filesystem::is_regular_file(request.file, ec) && !HasDefaultProgram(request.file))
            return false;
        if (request.fragment.empty())
            return OpenWithDefaultProgram(request.file);
        const std::string absolute = std::filesystem::absolute(request.file, ec).string();
        return OpenWithDefaultProgram(FileAddress(ec ? request.file : absolute) + "#" + request.fragment);
    }
    return StartProgram(request.file, request.arguments);
}

} // namespace

bool ExecuteFile(const ExecuteRequest& request, const ShellAction& action) {
    return action ? action(request) : DesktopAction(request);
}

bool ExecuteFile(const std::string& file, const std::vector<std::string>& arguments, const std::string& folder,
                 ShowCommand show, const ShellAction& action) {
    const ExecuteRequest request{file, arguments, folder, show};
    return action ? action(request) : DesktopAction(request);
}

} // namespace satrove
