#pragma once
// Text and file helpers shared by the whole program. Paths are UTF-8 texts.

#include "platform/InputFile.h"
#include "platform/ShellFolders.h"

#include <string>
#include <string_view>
#include <vector>

namespace satrove {

// A blank or a tab.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without leading and trailing blanks and tabs.
inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits a line into fields: separators are the characters 0..30, blank and
// "|", runs of separators count as one, double quotes group a field (and are
// dropped). At most 1001 fields.
std::vector<std::string> SplitFields(std::string_view line);

// Field `index` (1-based) of SplitFields, or empty.
std::string ExtractField(std::string_view line, int index);

// Replaces every occurrence of `oldText`, searching again from the start
// after each replacement (so "\\\\" -> "\\" collapses runs).
void ReplaceAllText(std::string& s, std::string_view oldText, std::string_view newText);

// Splits at `separator` and at line breaks; a final line break adds no empty line.
std::vector<std::string> SplitToList(std::string_view text, std::string_view separator);

// Appends the entries matching `mask` ("folder/pattern" with * and ?):
// mode 0 name without extension, 1 name, 2 full path, 3 name of visible
// entries only, 4 full path of visible entries only. Entries come in the
// order the file system gives them.
void ListFiles(const std::string& mask, std::vector<std::string>& list, int mode);

// Reduces doubled path separators to one (a leading pair is kept).
std::string CollapseBackslashes(std::string_view path);

// The newest copy of a program file in the sub-folders of the maker's
// folder "Halvane" under the program-files folder (of the installation under
// `installPrefix`), or empty.
std::string FindMakerProgram(const std::string& fileName, const std::string& installPrefix = InstallPrefix());

std::string FileNameWithoutExt(std::string_view path);
std::string PathWithoutExt(std::string_view path);

// Creates a new empty temporary file exclusively and answers its path.
std::string MakeTempFileName();

// Copies, replacing an existing target; true when the target exists afterwards.
bool CopyFileChecked(const std::string& source, const std::string& target);

// Reads a whole file as bytes; throws IoError. Only a regular file within
// the role's size is read (platform/InputFile.h).
std::string ReadFileBytes(const std::string& path, InputRole role = kAnyInput);

// Splits 8-bit file content into lines at CR LF, CR or LF.
std::vector<std::string> SplitLines(std::string_view content);

} // namespace satrove
