#pragma once
// The geoid grids offered to the user: the ".gsf" files of the user's own
// grids folder (<local application data>/Halvane/Grids, added without root)
// and of the shared one (<common application data>/Halvane/Grids, installed
// with the program: the running program's installation unless another is
// named). The window and satrove-cli both list them here, so they
// offer the same grids in the same order and agree on the default.

#include "platform/ShellFolders.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace satrove {

// The official Polish quasi-geoid model, chosen when the user chose nothing.
inline constexpr std::string_view kDefaultGeoidGrid = "PL-geoid-2021-PL-EVRF2007-NH";

struct GeoidGridEntry {
    std::string Name;   // file name without folder and without ".gsf"
    std::string Folder; // folder of the file, ending with the path separator
};

// The grids folders in the order they are searched: the user's own first,
// then the shared one of the installation under `installPrefix`; each ends
// with the path separator.
std::vector<std::string> GeoidGridFolders(const std::string& installPrefix = InstallPrefix());

// Whether `a` comes before `b` in a folder listing: letters compared without
// regard to case (Polish letters included), then, for names that differ only
// in case, byte by byte so the order is always the same.
bool GeoidGridNameLess(std::string_view a, std::string_view b);

// Whether two grid names are equal without regard to case.
bool SameGeoidGridName(std::string_view a, std::string_view b);

// Every grid of the folders, sorted with GeoidGridNameLess. A name found in
// the user's folder hides the same name (without regard to case) in the
// shared one, so the user can replace an installed model.
std::vector<GeoidGridEntry> ListGeoidGrids();

// The grids of the given folders (each ending with the path separator), in
// that order of precedence; ListGeoidGrids with GeoidGridFolders.
std::vector<GeoidGridEntry> ListGeoidGrids(const std::vector<std::string>& folders);

// Says that `folders` (GeoidGridFolders) hold no grid, where it looked and
// how to add one; the window and satrove-cli say the same.
std::string NoGeoidGridsText(const std::vector<std::string>& folders);

// The position of `name` in `grids` (without regard to case), or npos.
std::size_t FindGeoidGrid(const std::vector<GeoidGridEntry>& grids, std::string_view name);

// The grid chosen when the user chose none: kDefaultGeoidGrid when listed,
// else the first grid; npos for an empty list.
std::size_t DefaultGeoidGrid(const std::vector<GeoidGridEntry>& grids);

} // namespace satrove
