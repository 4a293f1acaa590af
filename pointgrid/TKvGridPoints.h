#pragma once
// A TKvGrid as the point table of kind gttKvGrid sees it: cells by column
// and row in UTF-8, columns found by title.
//
//     TGeoTable table;
//     table.SetGeoTableType(TGeoTableType::gttKvGrid);
//     table.SetKvGrid(&grid.GeoTableGrid());
//     table.SetActive(true);
//
// The grid owns one of these (GeoTableGrid()); when the grid is destroyed,
// every point table bound to it is unbound.

#include "points/GeoTableGrid.h"

#include <QPointer>

namespace satrove {

class TKvGrid;

class TKvGridPoints : public TGeoTableGrid {
public:
    explicit TKvGridPoints(TKvGrid& grid);

    int RowCount() const override;
    void SetRowCount(int rows) override;
    int ColIndexByTitle(const std::string& title) const override;
    std::string Cell(int col, int row) const override;
    void SetCell(int col, int row, const std::string& text) override;
    // Column 0 does not count when it shows row numbers.
    bool RowIsEmpty(int row) const override;

private:
    QPointer<TKvGrid> FGrid;
};

} // namespace satrove
