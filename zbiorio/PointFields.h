#pragma once
// The point of one line split into fields, by the configured columns.

#include "zbiorio/ReaderTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace zbiorio {

// The point of the fields (texts or views of the line) into `p`, whose
// texts keep their memory from line to line; false when the fields hold
// none (`p` is then left in no particular state). `columns` names the
// columns in upper case (N number, X, Y, H height, K code, any other a
// column skipped); a code in the last column keeps the fields after it,
// joined by `joiner`.
bool PointFromFields(const std::vector<std::string>& fields, const std::string& columns, const std::string& joiner,
                     ReadPoint& p);
bool PointFromFields(const std::vector<std::string_view>& fields, const std::string& columns, const std::string& joiner,
                     ReadPoint& p);

} // namespace zbiorio
