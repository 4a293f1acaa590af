/*
 * Cuts a line into fields at a given separator or at blanks. The two splitters that honour quotes
 * return copies, and in them an unclosed quote runs to the end of the line. BlankSeparatedViews
 * treats a quote as an ordinary character and copies nothing, so its views hold only while the
 * line's storage does.
 */
#include "zbiorio/Fields.h"

namespace zbiorio {

std::string Unquote(std::string_view field) {
    field = Trim(field);
    // Blanks inside the quotes are kept, and so is a lone quote, which is too short to be a pair.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
    return std::string(field);
}

std::vector<std::string> SplitAt(std::string_view line, char sep) {
    std::vector<std::string> fields;
    bool quoted = false;
    std::size_t start = 0;
    // The extra step past the last character closes the last field: "a;" split at ";" gives "a"
    // and an empty field, and an empty line gives one empty field.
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

std::vector<std::string> SplitAtBlanks(std::string_view line) {
    std::vector<std::string> fields;
    fields.reserve(8);
    std::string current;
    bool quoted = false;
    // Kept apart from `current` being empty, so that a pair of quotes with nothing between them
    // still gives a field.
    bool inField = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            inField = true;
            ++i;
        } else if (IsBlank(c) && !quoted) {
            if (inField)
                fields.push_back(std::move(current));
            current.clear();
            inField = false;
            ++i;
        } else {
            std::size_t end = i + 1;
            while (end < line.size() && line[end] != '"' && (quoted || !IsBlank(line[end])))
                ++end;
            current.append(line.substr(i, end - i));
            inField = true;
            i = end;
        }
    }
    if (inField)
        fields.push_back(std::move(current));
    return fields;
}

std::vector<std::string_view> BlankSeparatedViews(std::string_view line) {
    std::vector<std::string_view> fields;
    fields.reserve(8);
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        fields.push_back(line.substr(i, end - i));
        i = end;
    }
    return fields;
}

} // namespace zbiorio
