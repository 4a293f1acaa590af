#pragma once
// The grid's semicolon-separated text files, without any window code.
//
// A file is Windows-1250 text with CR LF line ends; one line per grid row.
// Fields are separated by ";" (or by tabs when the first line of the file
// holds a tab). On reading, a line holding a double quotation mark is first
// rewritten: every "," outside quotation marks becomes the separator and the
// quotation marks are dropped. A field that is "_" alone stands for an empty
// cell, and "|" inside a field stands for ";". Empty lines are skipped.
// A file that is valid UTF-8 (with or without a byte-order mark) is read as
// UTF-8; files are always written in Windows-1250.
//
// Texts in memory are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace satrove {

class CsvTable {
public:
    using Row = std::vector<std::string>;

    // The separator of a whole file, decided by its first line: the tab when
    // that line holds one, else ";".
    static char DetectSeparator(std::string_view firstLine);

    // The cells of one line: quoted commas, "_" for an empty field and "|"
    // for ";" as described above. Every field counts, a trailing empty one too.
    static Row SplitLine(std::string_view line, char separator);

    // A data row as a line: every ";" of a cell becomes "|", the cells are
    // joined by ";" and one trailing ";" is removed, so a row whose last cell
    // is empty ends one separator short.
    static std::string JoinRow(const Row& cells);

    // The title row as a line: as JoinRow, but a trailing empty title keeps
    // its separator. Without `keepFormat` each title loses its first five
    // characters (the format characters); a title shorter than five
    // characters is written whole.
    static std::string JoinTitles(const Row& titles, bool keepFormat);

    // Bounds of a file that is read: the grid keeps every cell in memory and
    // on screen, so a file beyond them is refused rather than read in part.
    static constexpr std::uintmax_t MaxFileBytes = 32u << 20; // 32 MiB
    static constexpr std::size_t MaxColumns = 1000;           // fields of one line
    static constexpr std::size_t MaxCells = 2'000'000;        // fields of the whole file

    // Reads a whole file. Throws IoError when it cannot be read or goes
    // beyond the bounds above (the reason says which, and where).
    static CsvTable Read(const std::string& path);

    // Writes `lines` (UTF-8, without line ends) as Windows-1250 with CR LF.
    // The file is replaced only once it has been written completely, so a
    // failed export leaves an existing file as it was. Throws IoError.
    static void WriteLines(const std::string& path, const std::vector<std::string>& lines);

    // The separator found in the first line, ";" for an empty file.
    char Separator = ';';
    // Number of fields of the first line (0 for an empty file).
    int ColumnCount = 0;
    // The cells of every non-empty line, in file order.
    std::vector<Row> Rows;
};

} // namespace satrove
