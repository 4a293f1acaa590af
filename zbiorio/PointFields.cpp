#include "zbiorio/PointFields.h"

#include "zbiorio/Fields.h"
#include "zbiorio/NumberFields.h"

namespace zbiorio {
namespace {

template <typename Field>
bool PointFrom(const std::vector<Field>& fields, const std::string& columns, const std::string& joiner, ReadPoint& p) {
    p.nr.clear();
    p.code.clear();
    p.x = p.y = p.h = MissingValue;
    bool haveNr = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::string_view field = c < fields.size() ? Trim(fields[c]) : std::string_view();
        const bool present = !field.empty();
        switch (columns[c]) {
        case 'N':
            if (!present)
                return false;
            p.nr = field;
            haveNr = true;
            break;
        case 'X':
            if (!present || ParseBounded(field, MaxPlaneCoordinate, p.x) != NumberField::Number)
                return false;
            break;
        case 'Y':
            if (!present || ParseBounded(field, MaxPlaneCoordinate, p.y) != NumberField::Number)
                return false;
            break;
        case 'H': {
            if (!present)
                break;
            const NumberField kind = ParseBounded(field, MaxHeight, p.h);
            if (kind == NumberField::NotFinite)
                return false;
            if (kind == NumberField::NotNumber) {
                // "nr x y code": a line without height whose code moved up one column.
                const bool codeFollowsLast = c + 1 < columns.size() && columns[c + 1] == 'K' && fields.size() == c + 1;
                if (!codeFollowsLast)
                    return false;
                p.h = MissingValue;
                p.code = field;
                return true;
            }
            break;
        }
        case 'K':
            if (!present)
                break;
            p.code = field;
            // A code at the end of the line keeps the fields after it.
            if (c + 1 == columns.size())
                for (std::size_t more = c + 1; more < fields.size(); ++more) {
                    p.code += joiner;
                    p.code += fields[more];
                }
            break;
        default:
            break;
        }
    }
    return haveNr;
}

} // namespace

bool PointFromFields(const std::vector<std::string>& fields, const std::string& columns, const std::string& joiner,
                     ReadPoint& p) {
    return PointFrom(fields, columns, joiner, p);
}

bool PointFromFields(const std::vector<std::string_view>& fields, const std::string& columns, const std::string& joiner,
                     ReadPoint& p) {
    return PointFrom(fields, columns, joiner, p);
}

} // namespace zbiorio
