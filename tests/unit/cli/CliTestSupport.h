#pragma once
// satrove-cli driven as a function, for the tests of the command-line program.

#include "cli/CliRun.h"

#include <sstream>
#include <string>
#include <vector>

namespace satrove::test {

struct CliResult {
    int code;
    std::string out;
    std::string err;
};

// Runs satrove-cli with `args` (without the program name). Grids named
// without a folder are looked for in the user's grids folder and under the
// installation `installPrefix` (none when empty).
inline CliResult Cli(const std::vector<std::string>& args, const std::string& installPrefix = {}) {
    std::ostringstream out, err;
    const int code = RunCli(args, out, err, installPrefix);
    return {code, out.str(), err.str()};
}

} // namespace satrove::test
