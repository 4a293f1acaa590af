/*
 * Converts between the grid's rows and lines of separated text, and reads and writes whole files
 * of them. Reading checks the size, decodes to UTF-8, takes the separator from the first non-empty
 * line and splits each further line with it, checking the bounds along the way. For export, the
 * join functions make the lines that WriteLines then encodes and stores; they always use ";",
 * whatever separator was read.
 */
#include "appcore/CsvTable.h"

#include "platform/AnsiText.h"
#include "platform/IoError.h"
#include "platform/WholeFile.h"
#include "points/TextFiles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace satrove {

namespace {

constexpr std::size_t FormatCharacters = 5;

// Not fully reversible: a "|" already in the cell also comes back as ";" when the line is read.
std::string BarsForSemicolons(std::string text) {
    for (char& c : text)
        if (c == ';')
            c = '|';
    return text;
}

} // namespace

char CsvTable::DetectSeparator(std::string_view firstLine) {
    return firstLine.find('\t') != std::string_view::npos ? '\t' : ';';
}

CsvTable::Row CsvTable::SplitLine(std::string_view line, char separator) {
    std::string text(line);
    if (text.find('"') != std::string::npos) {
        std::string unquoted;
        unquoted.reserve(text.size());
        bool inside = false;
        for (const char c : text) {
            if (c == '"')
                inside = !inside;
            else if (c == ',' && !inside)
                unquoted += separator;
            else
                unquoted += c;
        }
        text = std::move(unquoted);
    }
    Row cells;
    std::size_t start = 0;
    // The last field ends at npos and is stored before the loop stops, so an empty text gives one
    // empty cell.
    for (;;) {
        const std::size_t end = text.find(separator, start);
        std::string cell = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "_" is how an empty field travels; "|" is how ";" travels inside a cell.
        if (cell == "_")
            cell.clear();
        for (char& c : cell)
            if (c == '|')
                c = ';';
        cells.push_back(std::move(cell));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return cells;
}

std::string CsvTable::JoinRow(const Row& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += ';';
        line += BarsForSemicolons(cells[i]);
    }
    // Only one separator goes: the cells "a", "", "" join to "a;;" and leave as "a;".
    if (!line.empty() && line.back() == ';')
        line.pop_back();
    return line;
}

std::string CsvTable::JoinTitles(const Row& titles, bool keepFormat) {
    std::string line;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (i > 0)
            line += ';';
        const std::string& title = titles[i];
        // Counted in characters, not bytes, so a Polish letter is never cut in half. A title of
        // exactly five characters is written as empty.
        if (keepFormat || Utf8Length(title) < FormatCharacters)
            line += BarsForSemicolons(title);
        else
            line += BarsForSemicolons(title.substr(Utf8Left(title, FormatCharacters).size()));
    }
    return line;
}

CsvTable CsvTable::Read(const std::string& path) {
    const auto tooLarge = [&path] {
        return IoError(path, "plik CSV ma ponad " + std::to_string(MaxFileBytes >> 20) +
                                 " MB, więcej niż siatka punktów przyjmuje");
    };
    std::error_code ec;
    // Refuses a huge file before it is loaded. If the size cannot be found out, the check after
    // reading still applies.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > MaxFileBytes)
        throw tooLarge();
    std::string content = ReadFileBytes(path);
    if (content.size() > MaxFileBytes)
        throw tooLarge();
    // Spreadsheets often save UTF-8 or UTF-16; EncodingDetector tells them
    // from Windows-1250 ("PÓŁNOC" in Windows-1250 is valid UTF-8 too).
    content = TextToUtf8(content);
    CsvTable table;
    bool first = true;
    std::size_t cells = 0;
    const std::vector<std::string> lines = SplitLines(content);
    // Releases the decoded text, which the lines have replaced, before the cells take up memory.
    content = std::string();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // Skipped lines still advance n, so the line number in an error message matches the file.
        if (lines[n].empty())
            continue;
        const std::string& line = lines[n];
        if (first) {
            table.Separator = DetectSeparator(line);
            first = false;
        }
        // Counted before the line is split, so that a line of millions of
        // separators is refused without millions of cells being made.
        std::size_t fields = 1 + static_cast<std::size_t>(std::count(line.begin(), line.end(), table.Separator));
        if (line.find('"') != std::string::npos)
            fields += static_cast<std::size_t>(std::count(line.begin(), line.end(), ','));
        if (fields > MaxColumns)
            throw IoError(path, "wiersz " + std::to_string(n + 1) + " pliku CSV ma ponad " +
                                    std::to_string(MaxColumns) + " pól");
        table.Rows.push_back(SplitLine(line, table.Separator));
        cells += table.Rows.back().size();
        if (cells > MaxCells)
            throw IoError(path, "plik CSV ma ponad " + std::to_string(MaxCells) +
                                    " pól, więcej niż siatka punktów przyjmuje (wiersz " + std::to_string(n + 1) + ")");
    }
    // Other rows keep their own length, so code using ColumnCount as an index bound must check
    // each row's size.
    if (!table.Rows.empty())
        table.ColumnCount = static_cast<int>(table.Rows.front().size());
    return table;
}

void CsvTable::WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string content;
    for (const std::string& line : lines) {
        content += Utf8ToAnsi(line);
        content += "\r\n";
    }
    // Written only after every line has been converted, so a failure before this point leaves the
    // file untouched.
    WriteWholeFile(path, content);
}

} // namespace satrove
