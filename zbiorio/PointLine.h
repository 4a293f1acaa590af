#pragma once
// The point of one line of text, split by the configured separator or by
// the separators the line itself shows.

#include "zbiorio/ReaderTypes.h"

#include <string_view>

namespace zbiorio {

// The point of one trimmed line into `p`, as PointFromFields; the columns
// of `settings` are in upper case. With settings.detectSeparators, a line
// holding ";" is split at ";", and one that does not read with blanks and
// tabs is tried with "," under the comma rule.
bool ReadLine(std::string_view line, const ImportSettings& settings, ReadPoint& p);

} // namespace zbiorio
