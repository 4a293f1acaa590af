#include "zbiorio/PointLine.h"

#include "zbiorio/CommaRule.h"
#include "zbiorio/Fields.h"
#include "zbiorio/PointFields.h"

#include <string>
#include <vector>

namespace zbiorio {
namespace {

// The blank-separated point of a line; the line is split without copies
// when it holds no quotes.
bool BlankSeparatedPoint(std::string_view line, const std::string& columns, ReadPoint& p) {
    if (line.find('"') == std::string_view::npos)
        return PointFromFields(BlankSeparatedViews(line), columns, " ", p);
    return PointFromFields(SplitAtBlanks(line), columns, " ", p);
}

} // namespace

bool ReadLine(std::string_view line, const ImportSettings& settings, ReadPoint& p) {
    if (settings.detectSeparators) {
        if (line.find(';') != std::string_view::npos)
            return PointFromFields(SplitAt(line, ';'), settings.columns, ";", p);
        if (BlankSeparatedPoint(line, settings.columns, p))
            return true;
        if (line.find(',') == std::string_view::npos)
            return false;
        // Commas separate only when they alone can: a line of blank-separated
        // fields with a stray comma is not read as one odd number.
        const std::vector<std::string> fields = SplitAt(line, ',');
        const std::size_t nrColumn = settings.columns.find('N');
        if (nrColumn < fields.size() && fields[nrColumn].find_first_of(" \t") != std::string::npos)
            return false;
        // Commas as separators and as decimal commas at once: which was meant
        // cannot be told, and a guess would move every value.
        return PointFromFields(fields, settings.columns, ",", p) && !HasDecimalCommaReading(fields, settings.columns);
    }
    if (settings.separator.empty() || settings.separator == " ")
        return BlankSeparatedPoint(line, settings.columns, p);
    return PointFromFields(SplitAt(line, settings.separator.front()), settings.columns, settings.separator.substr(0, 1),
                           p);
}

} // namespace zbiorio
