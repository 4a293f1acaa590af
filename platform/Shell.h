#pragma once
// Starting other programs and the desktop's default action on a file.

#include <string>
#include <vector>

namespace satrove {

// Opens a file or web address with the desktop's default program. True when
// the opener could be started.
bool OpenWithDefaultProgram(const std::string& fileOrAddress);

// Whether the desktop names a program for the type of `file` (an existing
// local file). False also when the desktop cannot be asked.
bool HasDefaultProgram(const std::string& file);

// Starts a program directly (no shell) with the given arguments, each one
// passed as a single argument. True when the program could be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace satrove
