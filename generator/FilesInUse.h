#pragma once
// The files of an installation and of the user's configuration that a RAW
// file must never replace.

#include "generator/GenerationOptions.h"

#include <string>
#include <vector>

namespace satrove {

// Every file the programs of the installation under `installPrefix` use,
// with its role: the key file, the settings files of the window and the
// viewer (every place they are looked for), the installed programs and
// libraries (beside the running program and in <prefix>/bin, and the
// maker's programs folder), the manual, the grids of the user's and the
// installation's grids folders and every zone file that would be read.
// Files that do not exist are listed too; they simply match nothing.
std::vector<FileInUse> InstallationFilesInUse(const std::string& installPrefix);

} // namespace satrove
