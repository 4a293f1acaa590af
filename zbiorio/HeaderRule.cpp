/*
 * Decides whether a line that failed to read as a point may be passed over silently.
 * LineInterpreter asks this only for the first line of content and only when skipHeader is set; a
 * false answer gets the line reported as rejected.
 */
#include "zbiorio/HeaderRule.h"

#include "zbiorio/Fields.h"
#include "zbiorio/NumberFields.h"
#include "zbiorio/PointLine.h"

#include <string>

namespace zbiorio {
namespace {

bool HoldsNoNumber(std::string_view line) {
    double v = 0;
    // Every split is tried, as one number under any of them is enough: "Nr;5" shows its 5 only
    // when split at ";".
    for (const char sep : {';', ','})
        if (line.find(sep) != std::string_view::npos)
            for (const std::string& f : SplitAt(line, sep))
                if (ParseNumber(f, v) != NumberField::NotNumber)
                    return false;
    for (const std::string& f : SplitAtBlanks(line))
        if (ParseNumber(f, v) != NumberField::NotNumber)
            return false;
    return true;
}

// Whether the line reads as a point once its double quotes are dropped.
bool QuotedPoint(std::string_view line, const ImportSettings& settings) {
    if (line.find('"') == std::string_view::npos)
        return false;
    std::string bare(line);
    // Quotes around a whole line make it a single field, which hides its numbers from
    // HoldsNoNumber.
    std::erase(bare, '"');
    ReadPoint scratch;
    return ReadLine(bare, settings, scratch);
}

} // namespace

bool ReadsAsHeader(std::string_view line, const ImportSettings& settings) {
    return HoldsNoNumber(line) && !QuotedPoint(line, settings);
}

} // namespace zbiorio
