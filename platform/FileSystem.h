#pragma once
// File-system questions whose answer depends on the operating system.

#include <string>

namespace satrove {

// A hidden or system entry, which listings of visible entries skip
// (on Linux: a name starting with ".").
bool IsHiddenEntry(const std::string& folder, const std::string& name);

// Creates a new, empty file with a unique unpredictable name in `folder`,
// exclusively (it cannot exist before nor be a planted link), readable only
// by the user. Answers its path; throws IoError on failure. (Files written
// as a whole go through TWholeFile, platform/WholeFile.h.)
std::string CreateUniqueFile(const std::string& folder, const std::string& prefix);

// Why the calling user may not write `path` (a file: change it; a folder:
// make files in it), in the system's words; empty when they may. Nothing
// is changed.
std::string WriteAccessProblem(const std::string& path);

} // namespace satrove
