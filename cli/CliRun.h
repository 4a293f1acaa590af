#pragma once
// satrove-cli as a function: parses the arguments, resolves the defaults
// (output name, start date, geoid grid, seed), runs the generation and
// prints its one-line summary.

#include <iosfwd>
#include <string>
#include <vector>

namespace satrove {

inline constexpr int CliExitSuccess = 0;
inline constexpr int CliExitRefused = 1;  // the run refused; the reason went to the error stream
inline constexpr int CliExitBadInput = 2; // bad arguments, or a file that cannot be read or written

// `args` without the program name. The run's messages go to `err`. A grid
// named without a folder is looked for in the user's grids folder and the
// shared one of the installation under `installPrefix` (InstallPrefix() for
// the program itself).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& installPrefix);

} // namespace satrove
