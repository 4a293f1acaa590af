#pragma once
// The viewer without a window:
//
//   epokar --summary FILE.raw   the summary as text on standard output
//   epokar --help               usage
//   epokar --version            program name and version
//
// and the options of the window (and of --summary):
//
//   --second-suffix=TEXT, --control-suffix=TEXT   the suffixes of the run
//     (without them the viewer finds them from the file's point numbers)
//   --double-horizontal=M, --double-vertical=M, --control-horizontal=M,
//   --control-vertical=M   the limits of the pairs, metres (a point or a
//     comma as the decimal separator); for --summary, the window keeps its own
//
// An option's value may also follow as the next argument.
//
// Exit codes of --summary: 0 the whole file was read; 1 some lines could not
// be read (they are listed on standard error, the summary still printed);
// 2 the file cannot be read at all, or the command line is wrong.

#include "rawbook/RawSummary.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace satrove {

inline constexpr int ViewerExitSuccess = 0;
inline constexpr int ViewerExitUnreadableLines = 1;
inline constexpr int ViewerExitFailure = 2;

// True when the arguments (without the program name) ask for the text mode
// (an argument starting with "-" other than the window's options): the
// window is then not started.
bool IsViewerTextRequest(const std::vector<std::string>& args);

// What the command line asks of the window.
struct ViewerWindowArgs {
    std::string File; // empty: none
    std::optional<std::string> SecondSuffix;
    std::optional<std::string> ControlSuffix;
    std::string Error; // Polish; not empty when the command line is wrong
};
ViewerWindowArgs ParseViewerWindowArgs(const std::vector<std::string>& args);

// Runs the text mode; answers the exit code.
int RunViewerText(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string ViewerUsage();

} // namespace satrove
