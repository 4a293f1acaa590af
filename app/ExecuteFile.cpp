/*
 * Sends each open request to one process-wide replaceable action, or to the desktop when that
 * action is empty, and returns the success flag.
 */
#include "app/ExecuteFile.h"

#include "platform/Shell.h"

#include <utility>

namespace satrove {

namespace {

bool DesktopAction(const ExecuteRequest& request) {
    if (request.file.empty())
        return false;
    // Without arguments the file goes to its default program; with them it is itself started as
    // the program.
    if (request.arguments.empty())
        return OpenWithDefaultProgram(request.file);
    return StartProgram(request.file, request.arguments);
}

ShellAction& CurrentAction() {
    static ShellAction action;
    return action;
}

} // namespace

bool ExecuteFile(const std::string& file, const std::vector<std::string>& arguments, const std::string& folder,
                 ShowCommand show) {
    const ExecuteRequest request{file, arguments, folder, show};
    if (const auto& action = CurrentAction())
        return action(request);
    return DesktopAction(request);
}

// Hands back the replaced action so a test can restore it.
ShellAction SetShellActionForTesting(ShellAction action) { return std::exchange(CurrentAction(), std::move(action)); }

} // namespace satrove
