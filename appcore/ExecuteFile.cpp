#include "appcore/ExecuteFile.h"

#include "platform/Shell.h"

namespace satrove {

namespace {

bool DesktopAction(const ExecuteRequest& request) {
    if (request.file.empty())
        return false;
    if (request.arguments.empty())
        return OpenWithDefaultProgram(request.file);
    return StartProgram(request.file, request.arguments);
}

} // namespace

bool ExecuteFile(const std::string& file, const std::vector<std::string>& arguments, const std::string& folder,
                 ShowCommand show, const ShellAction& action) {
    const ExecuteRequest request{file, arguments, folder, show};
    return action ? action(request) : DesktopAction(request);
}

} // namespace satrove
