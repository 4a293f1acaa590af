#pragma once
// The comma rule: a line whose commas could be separators and decimal
// commas at once is not read, since which was meant cannot be told and a
// guess would move every value.

#include <string>
#include <vector>

namespace zbiorio {

// Whether comma-separated fields read as a point in a second way, with some
// commas between whole numbers taken as decimal commas: "7,5712345,12,6543210,50"
// is point 7 at X 5712345, Y 12 with height 6543210 and code 50, or point 7
// at X 5712345.12, Y 6543210.50. A line with a decimal point in a number
// uses its commas as separators only.
bool HasDecimalCommaReading(const std::vector<std::string>& fields, const std::string& columns);

} // namespace zbiorio
