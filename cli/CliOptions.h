#pragma once
// The command line of satrove-cli: options mirroring the settings of a
// generation run, with the window program's defaults and limits.

#include "generator/GenerationOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace satrove {

struct CliRequest {
    GenerationOptions Options; // the run's settings (file and grid fields resolved later)
    bool Help = false;
    bool Version = false;
    bool StartDateGiven = false; // otherwise the run starts today
    std::string Grid;            // --grid: a grid name or a ".gsf" path; empty: the default grid
    std::optional<std::uint32_t> Seed;
    // Set when the arguments were refused for a number outside its range
    // (or not finite) rather than for a malformed argument.
    bool OutOfRange = false;
};

// Reads the arguments (without the program name). False, with a message in
// `error` naming the option, for an unknown option, a missing or malformed
// value, or a number outside its range or not finite (then
// request.OutOfRange is set); "--opt value" and "--opt=value" are both
// accepted.
bool ParseCliArguments(const std::vector<std::string>& args, CliRequest& request, std::string& error);

// The --help text.
std::string CliUsage();

} // namespace satrove
