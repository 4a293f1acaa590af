#include "zbiorio/PointTextReader.h"

#include "platform/AnsiText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace zbiorio {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A field enclosed in double quotes loses them.
std::string Unquote(std::string_view field) {
    field = Trim(field);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
    return std::string(field);
}

// Splits at every `sep` outside double quotes; blanks around fields are dropped.
std::vector<std::string> SplitAt(std::string_view line, char sep) {
    std::vector<std::string> fields;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i == line.size() || (line[i] == sep && !quoted)) {
            fields.push_back(Unquote(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    return fields;
}

// Splits at runs of blanks and tabs outside double quotes.
std::vector<std::string> SplitAtBlanks(std::string_view line) {
    std::vector<std::string> fields;
    std::string current;
    bool quoted = false;
    bool inField = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inField = true;
        } else if (IsBlank(c) && !quoted) {
            if (inField)
                fields.push_back(std::move(current));
            current.clear();
            inField = false;
        } else {
            current += c;
            inField = true;
        }
    }
    if (inField)
        fields.push_back(std::move(current));
    return fields;
}

// The point of one line split into fields, or nothing when it is not one.
std::optional<ReadPoint> PointFromFields(const std::vector<std::string> &fields, const std::string &columns,
                                         const std::string &joiner) {
    ReadPoint p;
    bool haveNr = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const bool present = c < fields.size() && !Trim(fields[c]).empty();
        const std::string field = c < fields.size() ? std::string(Trim(fields[c])) : std::string();
        switch (columns[c]) {
        case 'N':
            if (!present)
                return std::nullopt;
            p.nr = field;
            haveNr = true;
            break;
        case 'X':
            if (!present || !ParseNumber(field, p.x))
                return std::nullopt;
            break;
        case 'Y':
            if (!present || !ParseNumber(field, p.y))
                return std::nullopt;
            break;
        case 'H':
            if (!present)
                break;
            if (!ParseNumber(field, p.h)) {
                // "nr x y code": a line without height whose code moved up one column.
                const bool codeFollowsLast = c + 1 < columns.size() && columns[c + 1] == 'K' && fields.size() == c + 1;
                if (!codeFollowsLast)
                    return std::nullopt;
                p.h = MissingValue;
                p.code = field;
                return p;
            }
            break;
        case 'K':
            if (!present)
                break;
            p.code = field;
            // A code at the end of the line keeps the fields after it.
            if (c + 1 == columns.size())
                for (std::size_t more = c + 1; more < fields.size(); ++more)
                    p.code += joiner + fields[more];
            break;
        default:
            break;
        }
    }
    if (!haveNr)
        return std::nullopt;
    return p;
}

std::optional<ReadPoint> ReadLine(std::string_view line, const ImportSettings &settings) {
    if (settings.detectSeparators) {
        if (line.find(';') != std::string_view::npos)
            return PointFromFields(SplitAt(line, ';'), settings.columns, ";");
        if (auto p = PointFromFields(SplitAtBlanks(line), settings.columns, " "))
            return p;
        if (line.find(',') == std::string_view::npos)
            return std::nullopt;
        // Commas separate only when they alone can: a line of blank-separated
        // fields with a stray comma is not read as one odd number.
        const std::vector<std::string> fields = SplitAt(line, ',');
        const std::size_t nrColumn = settings.columns.find('N');
        if (nrColumn < fields.size() && fields[nrColumn].find_first_of(" \t") != std::string::npos)
            return std::nullopt;
        return PointFromFields(fields, settings.columns, ",");
    }
    if (settings.separator.empty() || settings.separator == " ")
        return PointFromFields(SplitAtBlanks(line), settings.columns, " ");
    return PointFromFields(SplitAt(line, settings.separator.front()), settings.columns,
                           settings.separator.substr(0, 1));
}

bool HoldsNoNumber(std::string_view line) {
    for (const char sep : {';', ','})
        if (line.find(sep) != std::string_view::npos)
            for (const std::string &f : SplitAt(line, sep)) {
                double v = 0;
                if (ParseNumber(f, v))
                    return false;
            }
    for (const std::string &f : SplitAtBlanks(line)) {
        double v = 0;
        if (ParseNumber(f, v))
            return false;
    }
    return true;
}

std::string NormaliseColumns(std::string columns) {
    std::transform(columns.begin(), columns.end(), columns.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return columns;
}

} // namespace

bool ParseNumber(std::string_view field, double &value) {
    std::string text = Unquote(field);
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    if (text.empty() || text.find_first_not_of("0123456789+-.,eE") != std::string::npos)
        return false;
    std::replace(text.begin(), text.end(), ',', '.');
    if (std::count(text.begin(), text.end(), '.') > 1)
        return false;
    double parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::string ToWindows1250(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom)
        return satrove::Utf8ToAnsi(bytes.substr(bom.size()));
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && satrove::IsValidUtf8(bytes))
        return satrove::Utf8ToAnsi(bytes);
    return std::string(bytes);
}

void ReadPointText(std::string_view text, const ImportSettings &given,
                   const std::function<void(const ReadPoint &)> &onPoint, RejectedLines &rejected) {
    ImportSettings settings = given;
    settings.columns = NormaliseColumns(settings.columns);
    bool seenContent = false;
    std::int32_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
        ++lineNumber;

        if (line.empty() || line.front() == '#')
            continue;
        const bool first = !seenContent;
        seenContent = true;
        if (auto p = ReadLine(line, settings)) {
            onPoint(*p);
            continue;
        }
        if (first && settings.skipHeader && HoldsNoNumber(line))
            continue;
        ++rejected.count;
        if (rejected.lines.size() < RejectedLines::Kept)
            rejected.lines.push_back(lineNumber);
    }
}

} // namespace zbiorio
