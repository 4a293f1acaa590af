/*
 * Collects the geoid grid files of several folders into one sorted list in which a name occurs
 * once, whatever its case. Folder order sets precedence: a grid in an earlier folder hides its
 * namesake in a later one. Sorting, merging and lookup share one case-blind comparison, so they
 * agree on which names are equal. Lookups answer an index into the list they were given, or npos.
 */
#include "geodesy/GeoidGrids.h"

#include "platform/ShellFolders.h"
#include "points/MessageTexts.h"
#include "points/TextFiles.h"

#include <algorithm>

namespace satrove {
namespace {

// The next character of UTF-8 text as a code point; a byte that does not
// start a well-formed sequence stands for itself, above every letter.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    // The caller must keep `at` below the text's length; every path moves it on by at least one
    // byte, so a loop over the text ends.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    }
    // Only the lead byte is consumed, so the bytes after a broken or cut-off sequence are decoded
    // afresh. 0x110000 lies just past the last Unicode code point, so such a byte never equals a
    // real character.
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return 0x110000u + lead;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(at + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++at;
            return 0x110000u + lead;
        }
        // Each continuation byte adds six bits: C5 81 gives 5 * 64 + 1 = 0x141.
        code = (code << 6) | (next & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return code;
}

// Lower case of the Latin letters a surveyor's file names hold (ASCII,
// Latin-1 and Latin Extended-A, which has every Polish letter).
char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    // Capitals are even in these ranges and their small letters follow them, so setting the low
    // bit folds both to the same value.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c | 1u;
    // Here the capitals are odd: 0x141 becomes 0x142, and 0x142 stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1u) ? c + 1 : c;
    // The small form of this capital lies back in Latin-1, outside the pairing.
    if (c == 0x178)
        return 0xFF;
    return c;
}

// -1, 0 or 1 as `a` sorts before, with or after `b` without regard to case.
int CompareFolded(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = FoldCase(NextCodePoint(a, i));
        const char32_t y = FoldCase(NextCodePoint(b, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // One text has run out with no difference found, so the shorter sorts first.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

std::string GridsFolderUnder(int csidl, const std::string& installPrefix) {
    const std::string base = GetShellFolder(csidl, installPrefix);
    return base.empty() ? std::string() : base + "/Halvane/Grids/";
}

} // namespace

std::vector<std::string> GeoidGridFolders(const std::string& installPrefix) {
    std::vector<std::string> folders;
    for (const int csidl : {CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA}) {
        const std::string folder = GridsFolderUnder(csidl, installPrefix);
        // Both identifiers may lead to the same folder, which is then listed once.
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

bool GeoidGridNameLess(std::string_view a, std::string_view b) {
    const int folded = CompareFolded(a, b);
    // The byte comparison breaks ties between names differing only in case, so the sorted order
    // does not depend on the order the names arrive in: "A.gsf" comes before "a.gsf".
    return folded != 0 ? folded < 0 : a < b;
}

bool SameGeoidGridName(std::string_view a, std::string_view b) { return CompareFolded(a, b) == 0; }

std::vector<GeoidGridEntry> ListGeoidGrids(const std::vector<std::string>& folders) {
    std::vector<GeoidGridEntry> grids;
    for (const std::string& folder : folders) {
        std::vector<std::string> names;
        ListFiles(folder + "*.gsf", names, 0);
        // Names differing only in case (possible on Linux) keep the first.
        std::sort(names.begin(), names.end(), GeoidGridNameLess);
        for (std::string& name : names) {
            // The name is compared before it is moved from. The list is not yet in order across
            // folders, which the linear search does not need.
            if (FindGeoidGrid(grids, name) == std::string::npos)
                grids.push_back({std::move(name), folder});
        }
    }
    // Each folder was appended as its own sorted run, so the whole needs one more sort.
    std::sort(grids.begin(), grids.end(),
              [](const GeoidGridEntry& a, const GeoidGridEntry& b) { return GeoidGridNameLess(a.Name, b.Name); });
    return grids;
}

std::vector<GeoidGridEntry> ListGeoidGrids() { return ListGeoidGrids(GeoidGridFolders()); }

std::string NoGeoidGridsText(const std::vector<std::string>& folders) {
    std::string list;
    for (const std::string& folder : folders)
        list += (list.empty() ? "" : ", ") + folder;
    // The user's own folder comes first and needs no administrator.
    return Fill(msg::NoGeoidGrids, {list, folders.empty() ? std::string() : folders.front()});
}

std::size_t FindGeoidGrid(const std::vector<GeoidGridEntry>& grids, std::string_view name) {
    for (std::size_t k = 0; k < grids.size(); ++k) {
        if (SameGeoidGridName(grids[k].Name, name))
            return k;
    }
    return std::string::npos;
}

std::size_t DefaultGeoidGrid(const std::vector<GeoidGridEntry>& grids) {
    if (grids.empty())
        return std::string::npos;
    const std::size_t official = FindGeoidGrid(grids, kDefaultGeoidGrid);
    // Without the preferred grid the first entry is taken, which in a list from ListGeoidGrids is
    // the first by name.
    return official == std::string::npos ? 0 : official;
}

} // namespace satrove
