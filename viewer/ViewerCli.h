#pragma once
// The viewer without a window:
//
//   epokar --summary FILE.raw   the summary as text on standard output
//   epokar --help               usage
//   epokar --version            program name and version
//
// Exit codes of --summary: 0 the whole file was read; 1 some lines could not
// be read (they are listed on standard error, the summary still printed);
// 2 the file cannot be read at all, or the command line is wrong.

#include <ostream>
#include <string>
#include <vector>

namespace satrove {

inline constexpr int ViewerExitSuccess = 0;
inline constexpr int ViewerExitUnreadableLines = 1;
inline constexpr int ViewerExitFailure = 2;

// True when the arguments (without the program name) ask for the text mode
// (an argument starting with "-"): the window is then not started.
bool IsViewerTextRequest(const std::vector<std::string>& args);

// Runs the text mode; answers the exit code.
int RunViewerText(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string ViewerUsage();

} // namespace satrove
