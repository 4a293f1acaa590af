#pragma once
// The header rule: a first line of content that holds no number at all is
// a header and skipped, unless it is a point hidden by quotes.

#include "zbiorio/ReaderTypes.h"

#include <string_view>

namespace zbiorio {

// Whether a trimmed line that did not read as a point is a header: none of
// its fields, split at ";", at "," or at blanks, is a number (nor a number
// with no finite value), and it does not read as a point once its double
// quotes are dropped ("1 5712345.12 6543210.50" is reported, not skipped).
// Only a file's first line of content may be one.
bool ReadsAsHeader(std::string_view line, const ImportSettings& settings);

} // namespace zbiorio
