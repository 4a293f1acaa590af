#pragma once
// satrove-cli as a function: parses the arguments, resolves the defaults
// (output name, start date, geoid grid, seed), runs the generation and
// prints its one-line summary.

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

namespace satrove {

inline constexpr int CliExitSuccess = 0;
inline constexpr int CliExitRefused = 1;  // the run refused; the reason went to the error stream
inline constexpr int CliExitBadInput = 2; // bad arguments, or a file that cannot be read or written
// Stopped by Ctrl+C (128 + the interrupt's number, as shells report it);
// the program itself answers 128 + the number of the request that stopped
// it, 143 for a termination and 129 for a hang-up.
inline constexpr int CliExitInterrupted = 130;

// What the program adds to a run that a test may leave out.
struct CliTerminal {
    const std::atomic<bool>* Stop = nullptr; // set by Ctrl+C: the run stops cleanly
    bool ShowProgress = false;               // the error stream is a terminal: show the progress there
};

// `args` without the program name. The run's messages go to `err`. A grid
// named without a folder is looked for in the user's grids folder and the
// shared one of the installation under `installPrefix` (InstallPrefix() for
// the program itself).
// A run stopped through `terminal.Stop` leaves the output as it was and
// answers CliExitInterrupted.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const std::string& installPrefix,
           const CliTerminal& terminal = {});

} // namespace satrove
