#pragma once
// The fields of a point line: blanks, quotes and separators.

#include <string>
#include <string_view>
#include <vector>

namespace zbiorio {

// Blanks that separate fields: space, tab, vertical tab and form feed.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The text without blanks at either end.
inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A field enclosed in double quotes loses them, and blanks around it.
std::string Unquote(std::string_view field);

// Splits at every `sep` outside double quotes; blanks around fields are dropped.
std::vector<std::string> SplitAt(std::string_view line, char sep);

// Splits at runs of blanks and tabs outside double quotes. Runs of other
// characters are taken whole; the quotes themselves are dropped.
std::vector<std::string> SplitAtBlanks(std::string_view line);

// SplitAtBlanks of a line without double quotes, as views of the line.
std::vector<std::string_view> BlankSeparatedViews(std::string_view line);

} // namespace zbiorio
