/*
 * Splits and replaces text, and finds, names, copies and reads files. Much of it rests on
 * ReplaceAllText: SplitToList uses it to turn separators into line breaks before calling
 * SplitLines, and CollapseBackslashes uses it to reduce doubled separators. ListFiles passes its
 * mask through CollapseBackslashes, and FindMakerProgram walks what ListFiles gives. The functions
 * share no changing state. Listing, searching and copying take file system errors as error codes,
 * so callers see a shorter or empty result, or false.
 */
#include "points/TextFiles.h"

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/ShellFolders.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace satrove {
namespace fs = std::filesystem;

namespace {

constexpr char kSeparator = '/';
constexpr std::string_view kReplaceMarker = "!@##$#@#$#$#@";
constexpr std::size_t kMaxFields = 1001;

// Where char is signed, a byte of a UTF-8 letter such as 0xC5 would be negative and pass the test
// for 30 or less, hence the cast. Tabs and line breaks fall in 0..30; character 31 does not
// separate.
bool IsFieldSeparator(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 30 || u == 32 || c == '|';
}

void ReplaceEach(std::string& s, std::string_view oldText, std::string_view newText) {
    // A shortening replacement searches again from the start of the text, so
    // a new occurrence formed across the boundary is replaced too (runs of
    // separators collapse). Nothing before the last hit changed, so resuming
    // where such an occurrence could begin gives the same result without
    // rescanning the whole text. Every such step shortens the text, so the
    // work ends. A replacement that does not shorten the text resumes after
    // its own output: searching across its boundary again could grow the
    // text without end ("ab" by "bbaa" doubles it per "a").
    const bool rescan = newText.size() < oldText.size();
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = s.find(oldText, from);
        if (at == std::string::npos)
            return;
        s.replace(at, oldText.size(), newText);
        // With a two-character old text hit at 5, a newly formed occurrence can begin at 4 at the
        // earliest (5 - 2 + 1). "////" with "//" replaced by "/" passes through "///" and "//" to
        // "/".
        if (rescan)
            from = at >= oldText.size() ? at - oldText.size() + 1 : 0;
        else
            from = at + newText.size();
    }
}

// "*" and "?" wildcard match, ignoring the case of ASCII letters.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star matches nothing at first; its place and the position in the name are kept
            // for coming back.
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes behind it:
            // "*.txt" on "a.b.txt" fails at "b", then retries until the star holds "a.b".
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain in the pattern.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Cuts at the last dot: "a.tar.gz" gives "a.tar", and ".profile" gives an empty text.
std::string NameWithoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// A quote only switches grouping on or off and does not end a field: x"y z"w gives the single
// field "xy zw". An empty pair of quotes yields no field, and an unclosed quote groups up to the
// end of the line.
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::string current;
    bool inQuotes = false;
    for (char c : line) {
        if (c == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (!inQuotes && IsFieldSeparator(c)) {
            if (!current.empty()) {
                fields.push_back(std::move(current));
                // A moved-from string has an unspecified value, so it is emptied before the next
                // field is gathered.
                current.clear();
                if (fields.size() == kMaxFields)
                    return fields;
            }
            continue;
        }
        current += c;
    }
    if (!current.empty() && fields.size() < kMaxFields)
        fields.push_back(std::move(current));
    return fields;
}

// Splits the whole line on each call; to read several fields of one line, call SplitFields once.
std::string ExtractField(std::string_view line, int index) {
    if (index < 1)
        return {};
    auto fields = SplitFields(line);
    if (static_cast<std::size_t>(index) > fields.size())
        return {};
    return std::move(fields[static_cast<std::size_t>(index) - 1]);
}

void ReplaceAllText(std::string& s, std::string_view oldText, std::string_view newText) {
    // An empty old text is found at every position, so the loop in ReplaceEach would not end.
    if (oldText.empty())
        return;
    // When the new text contains the old, the hits are first turned into the marker and the
    // markers then into the new text.
    if (newText.find(oldText) != std::string_view::npos) {
        ReplaceEach(s, oldText, kReplaceMarker);
        ReplaceEach(s, kReplaceMarker, newText);
        return;
    }
    ReplaceEach(s, oldText, newText);
}

// "a;b;;c" at ";" gives "a", "b", an empty entry and "c"; "a;" gives just "a". An empty separator
// leaves only the line breaks to split at.
std::vector<std::string> SplitToList(std::string_view text, std::string_view separator) {
    if (text.empty())
        return {};
    std::string s(text);
    ReplaceAllText(s, separator, "\r\n");
    return SplitLines(s);
}

std::vector<std::string> SplitLines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < content.size()) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(content.substr(start, i - start));
            // CR LF is one break; without this skip the LF would add an empty line.
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < content.size())
        lines.emplace_back(content.substr(start));
    return lines;
}

std::string CollapseBackslashes(std::string_view path) {
    std::string s(path);
    if (s.size() < 2)
        return s;
    // The leading pair is set aside before collapsing: "//srv//x" becomes "//srv/x".
    const bool network = s[0] == kSeparator && s[1] == kSeparator;
    std::string head = network ? std::string(2, kSeparator) : std::string();
    std::string rest = network ? s.substr(2) : s;
    ReplaceAllText(rest, std::string(2, kSeparator), std::string(1, kSeparator));
    return head + rest;
}

// Adds to the list without clearing it, and leaves it unchanged when the folder cannot be opened.
// Sub-folders are listed like files. A mask ending in the separator has an empty pattern and
// matches nothing.
void ListFiles(const std::string& mask, std::vector<std::string>& list, int mode) {
    const std::string cleaned = CollapseBackslashes(mask);
    const auto slash = cleaned.rfind(kSeparator);
    const std::string folder = slash == std::string::npos ? std::string(".") : cleaned.substr(0, slash);
    const std::string pattern = slash == std::string::npos ? cleaned : cleaned.substr(slash + 1);
    const bool visibleOnly = mode == 3 || mode == 4;
    std::error_code ec;
    // A mask such as "/x*" leaves an empty folder text, which stands for the root.
    fs::directory_iterator it(folder.empty() ? std::string(1, kSeparator) : folder, ec);
    if (ec)
        return;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return;
        const std::string name = it->path().filename().string();
        if (name == "." || name == ".." || !WildcardMatch(pattern, name))
            continue;
        if (visibleOnly && IsHiddenEntry(folder, name))
            continue;
        switch (mode) {
        case 2:
        case 4:
            list.push_back(CollapseBackslashes(folder + kSeparator + name));
            break;
        case 1:
        case 3:
            list.push_back(name);
            break;
        default:
            list.push_back(NameWithoutExtension(name));
            break;
        }
    }
}

std::string FindMakerProgram(const std::string& fileName, const std::string& installPrefix) {
    const std::string programs = GetShellFolder(CSIDL_PROGRAM_FILES, installPrefix);
    if (programs.empty())
        return {};
    std::vector<std::string> entries;
    // Mode 4 gives full paths, to which the file name can be appended directly. Plain files among
    // the entries drop out at the regular-file test.
    ListFiles(programs + kSeparator + "Halvane" + kSeparator + "*", entries, 4);
    std::string result;
    fs::file_time_type resultTime{};
    for (const auto& entry : entries) {
        const std::string candidate = entry + kSeparator + fileName;
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec))
            continue;
        const auto time = fs::last_write_time(candidate, ec);
        if (ec)
            continue;
        // The first candidate is taken whatever its time, because a default file time need not be
        // earlier than real ones. On equal times the one listed later wins.
        if (result.empty() || !(time < resultTime)) {
            result = candidate;
            resultTime = time;
        }
    }
    return result;
}

std::string FileNameWithoutExt(std::string_view path) {
    // The folder is cut off first, so that a dot in it is not taken for the start of an extension:
    // "v1.2/list" gives "list".
    const auto slash = path.rfind(kSeparator);
    const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    const std::string extension = name.substr(dot);
    return name.substr(0, name.find(extension));
}

// Keeps the folder with its final separator: "v1.2/list.txt" gives "v1.2/list".
std::string PathWithoutExt(std::string_view path) {
    const auto slash = path.rfind(kSeparator);
    const std::string folder(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
    return folder + FileNameWithoutExt(path);
}

std::string MakeTempFileName() { return CreateUniqueFile(TempFolder(), "satrove-"); }

bool CopyFileChecked(const std::string& source, const std::string& target) {
    std::error_code ec;
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) || ec)
        return false;
    return fs::exists(target, ec);
}

std::string ReadFileBytes(const std::string& path, InputRole role) { return ReadInputFile(path, role); }

} // namespace satrove
