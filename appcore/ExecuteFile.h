#pragma once
// The desktop's default action on a file or address, and the direct start of
// a program with its arguments.

#include <functional>
#include <string>
#include <vector>

namespace satrove {

// How the started program's window should appear (kept for the callers'
// sake; the desktop decides on Linux).
enum class ShowCommand { Show, ShowNormal };

// What is to be done: with no arguments, `file` (a document or an address) is
// opened with the program the desktop associates with it; with arguments,
// `file` is a program started directly, each argument passed whole, so a
// path with blanks stays one argument and nothing is interpreted by a shell.
struct ExecuteRequest {
    std::string file;
    std::vector<std::string> arguments;
    std::string folder;
    ShowCommand show = ShowCommand::Show;
    // A place inside a document opened without arguments, as a PDF names it
    // ("nameddest=pliki-punktow"); empty: its start. Viewers that know
    // nothing of it open the document at its start.
    std::string fragment = {};
};

// What performs a request; an empty action is the desktop's. Windows that
// open files take one, so that tests record the requests instead of
// starting programs.
using ShellAction = std::function<bool(const ExecuteRequest&)>;

// Performs `request` with `action` (empty: the desktop's). A document is
// opened only when the desktop names a program for its type; false
// otherwise, so a caller can say where the document is.
bool ExecuteFile(const ExecuteRequest& request, const ShellAction& action = {});

// Performs the request with `action`. The outcome is deliberately not
// reported to the user: the desktop tells the user itself when it has no
// program for a file. Answers whether the action could be started, for
// callers that care.
bool ExecuteFile(const std::string& file, const std::vector<std::string>& arguments = {},
                 const std::string& folder = {}, ShowCommand show = ShowCommand::Show, const ShellAction& action = {});

} // namespace satrove
