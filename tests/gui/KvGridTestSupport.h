#pragma once
// Building and reading small TKvGrid tables in the grid tests.

#include "pointgrid/TKvGrid.h"

#include <QStringList>

#include <ostream>
#include <vector>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace satrove::test {

// A grid holding exactly these rows (row 0 the titles), every row as wide
// as the first one.
inline void FillGrid(TKvGrid& grid, const std::vector<QStringList>& rows) {
    grid.setRowCount(static_cast<int>(rows.size()));
    grid.setColumnCount(rows.empty() ? 0 : static_cast<int>(rows.front().size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        for (int col = 0; col < rows[row].size(); ++col)
            grid.SetCells(col, row, rows[row][col]);
}

inline std::vector<QStringList> GridRows(const TKvGrid& grid) {
    std::vector<QStringList> rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid.columnCount(); ++col)
            cells << grid.Cells(col, row);
        rows.push_back(cells);
    }
    return rows;
}

} // namespace satrove::test
