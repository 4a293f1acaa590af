#pragma once
// The update information file that the maker's web server offers, and the
// texts and addresses of an update check. Standard C++ only, so it is tested
// without a network.
//
// The file is 8-bit text (Windows-1250); only its first three lines count:
//   1  the newest version number, e.g. "2021.1"
//   2  the address of a web page about that version
//   3  a description, in which every "#13" stands for a line break

#include <string>
#include <string_view>
#include <vector>

namespace satrove {

struct UpdateInfo {
    std::string VersionText; // line 1 as written, blanks around it removed
    std::string Address;     // line 2, blanks around it removed
    std::string Description; // line 3 with its "#13" turned into line breaks

    // Line 1 read as a number the tolerant way: "2021,1" and "v2021.1" are
    // 2021.1; an empty or digitless line is 0.
    double Version() const;
};

// Reads the first three lines of the file's content (CR LF, LF or CR line
// ends); missing lines read as empty. The texts come back in UTF-8.
UpdateInfo ParseUpdateInfo(std::string_view fileContent);

enum class TVersionVerdict { vvUpToDate, vvUnpublished, vvUpdateAvailable };

// The offered version against the program's own: equal numbers mean the
// newest version is installed, a lower one means this build is newer than
// anything published.
TVersionVerdict CompareVersions(double offered, double own);

// The offer shown when a newer version exists: "updmsg3a" with the version as
// written, then the description after an empty line when there is one, then
// "updmsg5" after an empty line. Line breaks are "\n".
std::string UpdateOfferText(const UpdateInfo& info);

// True only for an absolute "http://" or "https://" address with a host and
// without blanks or control characters: the only kind of line 2 that the
// check hands to the desktop to open.
bool IsWebAddress(std::string_view address);

// The update folder as configured, made usable: blanks around it removed, an
// empty text replaced by `builtInDefault`, "https://" put in front of an
// address without a scheme, and a final "/" added when missing.
std::string NormalizeUpdateBaseAddress(std::string_view configured, std::string_view builtInDefault);

// The addresses tried, in order: <base><internalName>.upd and
// <base><internalName>.Polski.upd.
std::vector<std::string> UpdateInfoAddresses(std::string_view baseAddress, std::string_view internalName);

} // namespace satrove
