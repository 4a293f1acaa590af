/*
 * Looks for a second reading of a line already split at commas. A recursive search walks the
 * columns and the fields side by side, joining neighbouring fields in number columns. Each
 * finished arrangement that holds a join goes to PointFromFields, and the first that reads as a
 * point ends the search with true.
 */
#include "zbiorio/CommaRule.h"

#include "zbiorio/Fields.h"
#include "zbiorio/NumberFields.h"
#include "zbiorio/PointFields.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>

namespace zbiorio {
namespace {

bool IsDigits(std::string_view s) {
    // An empty field does not count as digits, so two commas in a row are not taken as a decimal
    // comma.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "12" or "-12": the part before a decimal comma.
bool IsWholePart(std::string_view s) {
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    return IsDigits(s);
}

} // namespace

bool HasDecimalCommaReading(const std::vector<std::string>& fields, const std::string& columns) {
    for (const std::string& f : fields) {
        double value = 0;
        if (f.find('.') != std::string::npos && ParseNumber(f, value) == NumberField::Number)
            return false;
    }
    // The fields chosen on the current path; each branch pops what it pushed, so the next one
    // starts from the same list.
    std::vector<std::string> merged;
    // Column by column; a number column may take two fields joined by a comma.
    const std::function<bool(std::size_t, std::size_t, bool)> tryFrom = [&](std::size_t column, std::size_t field,
                                                                            bool anyJoined) -> bool {
        if (column == columns.size() || field >= fields.size()) {
            // Without a join this is the plain reading with commas as separators, not a second
            // one.
            if (!anyJoined)
                return false;
            std::vector<std::string> candidate = merged;
            candidate.insert(candidate.end(),
                             fields.begin() + static_cast<std::ptrdiff_t>(std::min(field, fields.size())),
                             fields.end());
            ReadPoint scratch;
            return PointFromFields(candidate, columns, ",", scratch);
        }
        const char kind = columns[column];
        const bool numberColumn = kind == 'X' || kind == 'Y' || kind == 'H';
        // Joining is tried first: under NXYHK the fields 7, 5712345, 12, 6543210, 50 become "7",
        // "5712345,12", "6543210,50", with nothing left for H.
        if (numberColumn && field + 1 < fields.size() && IsWholePart(Trim(fields[field])) &&
            IsDigits(Trim(fields[field + 1]))) {
            merged.push_back(std::string(Trim(fields[field])) + "," + std::string(Trim(fields[field + 1])));
            const bool found = tryFrom(column + 1, field + 2, true);
            merged.pop_back();
            if (found)
                return true;
        }
        merged.push_back(fields[field]);
        const bool found = tryFrom(column + 1, field + 1, anyJoined);
        merged.pop_back();
        return found;
    };
    return tryFrom(0, 0, false);
}

} // namespace zbiorio
