#pragma once
// The diagnostic log: a plain text file beside the settings file, named
// after the program with ".log", that records each start of the program.
// It is off unless the settings file holds a non-zero "log" in section
// "DEBUG"; the switch is read once at start-up.

#include <string>
#include <string_view>

namespace satrove {

// Reads the switch, computes LogFileName() and, when the log is on, creates
// the file with its title line if it is missing and appends a separator
// line and the line naming the program started. Creating the file throws
// IoError on failure.
void StartLog();

// Appends "<regional short date> <long time> <text>" when the log is on;
// failures are ignored (the entry is lost).
void WriteLogLine(std::string_view text);

bool LogEnabled();
const std::string& LogFileName();

// Back to the state before StartLog (end of the program; tests).
void StopLog();

} // namespace satrove
