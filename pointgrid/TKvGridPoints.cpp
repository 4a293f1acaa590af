/*
 * Forwards point table calls to the grid, converting text between UTF-8 and QString. The guarded
 * pointer turns null when the grid is destroyed; reads then report an empty table and writes do
 * nothing.
 */
#include "pointgrid/TKvGridPoints.h"

#include "pointgrid/TKvGrid.h"

namespace satrove {

TKvGridPoints::TKvGridPoints(TKvGrid& grid) : FGrid(&grid) {}

int TKvGridPoints::RowCount() const { return FGrid ? FGrid->rowCount() : 0; }

void TKvGridPoints::SetRowCount(int rows) {
    if (FGrid && rows >= 0)
        FGrid->setRowCount(rows);
}

int TKvGridPoints::ColIndexByTitle(const std::string& title) const {
    return FGrid ? FGrid->ColIndexByTitle(QString::fromStdString(title)) : -1;
}

std::string TKvGridPoints::Cell(int col, int row) const {
    return FGrid ? FGrid->Cells(col, row).toStdString() : std::string();
}

void TKvGridPoints::SetCell(int col, int row, const std::string& text) {
    if (FGrid)
        FGrid->SetCells(col, row, QString::fromStdString(text));
}

bool TKvGridPoints::RowIsEmpty(int row) const {
    if (!FGrid)
        return true;
    // With row numbers shown, a row whose only text is in column 0 counts as empty; otherwise that
    // text makes it non-empty.
    for (int col = FGrid->RowIndexDisplay() ? 1 : 0; col < FGrid->columnCount(); ++col)
        if (!FGrid->Cells(col, row).isEmpty())
            return false;
    return true;
}

} // namespace satrove
