#pragma once
// The user manual, Satrove_instrukcja.pdf beside the program or in the
// installation's documentation folder: opened from the help menu and from the "Pomoc" button of a message.

#include "appcore/ExecuteFile.h"

#include <string>
#include <string_view>

namespace satrove {

// The manual's path: beside the program file when it is there (the build
// tree, a copied installation folder), else <prefix>/share/doc/satrove.
std::string ManualPath();

// Opens the manual with `shell` (empty: the desktop's program for PDF
// files), at `place` when not empty (a place the manual's PDF names, such
// as ManualPointLists). When the manual is missing, or no program can open
// it, the user is told where it is (or should be) instead.
void OpenManual(std::string_view place = {}, const ShellAction& shell = {});

} // namespace satrove
