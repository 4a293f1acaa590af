// The point grid's CSV files: the fuzz input is the file, read as the
// grid's import reads it; every row read is written back and read again.

#include "FuzzInputFile.h"
#include "appcore/CsvTable.h"
#include "platform/IoError.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = satrove::fuzz::WriteInputFile("grid.csv", data, size);
    satrove::CsvTable table;
    try {
        table = satrove::CsvTable::Read(path);
    } catch (const satrove::IoError& error) {
        // The file was just written: only a line beyond the field bound
        // may be refused.
        if (error.Reason().find(std::to_string(satrove::CsvTable::MaxColumns) + " pól") == std::string::npos)
            std::abort();
        return 0;
    }
    if (table.Separator != ';' && table.Separator != '\t')
        std::abort();
    if (table.Rows.empty() != (table.ColumnCount == 0))
        std::abort();
    std::size_t cells = 0;
    for (const auto& row : table.Rows) {
        if (row.empty())
            std::abort();
        cells += row.size();
    }
    // No row holds more cells than the file has bytes.
    if (cells > size + table.Rows.size())
        std::abort();

    // Export of what was read: titles, then the data rows.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < table.Rows.size(); ++i) {
        lines.push_back(i == 0 ? satrove::CsvTable::JoinTitles(table.Rows[i], i % 2 == 0)
                               : satrove::CsvTable::JoinRow(table.Rows[i]));
        satrove::CsvTable::SplitLine(lines.back(), ';');
    }
    try {
        satrove::CsvTable::WriteLines((satrove::fuzz::FuzzFolder() / "export.csv").string(), lines);
        satrove::CsvTable::Read((satrove::fuzz::FuzzFolder() / "export.csv").string());
    } catch (const satrove::IoError&) {
        std::abort();
    }
    return 0;
}
