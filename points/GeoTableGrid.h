#pragma once
// The cells of an editable point grid as the point table sees them. The
// grid control implements this; the point table of kind gttKvGrid reads and
// writes points through it, finding its columns by title.
//
// Row 0 holds the column titles; the data rows are 1..RowCount()-1.

#include <memory>
#include <string>

namespace satrove {

class TGeoTableGrid {
public:
    TGeoTableGrid() = default;
    TGeoTableGrid(const TGeoTableGrid&) = delete;
    TGeoTableGrid& operator=(const TGeoTableGrid&) = delete;
    virtual ~TGeoTableGrid() { *FSelf = nullptr; }

    // Names this grid while it lives and nothing once it is destroyed. A
    // point table bound to the grid keeps this handle instead of a bare
    // pointer, so a destroyed grid leaves no table with a dangling reference.
    std::shared_ptr<TGeoTableGrid*> Handle() const { return FSelf; }

    // Number of rows, the title row included.
    virtual int RowCount() const = 0;
    // Grows (or shrinks) the grid to `rows` rows; new rows are empty.
    virtual void SetRowCount(int rows) = 0;
    // First column whose title (without its format characters) equals `title`
    // without regard to case; -1 when there is none.
    virtual int ColIndexByTitle(const std::string& title) const = 0;
    // Cell text (UTF-8) as stored, not as displayed.
    virtual std::string Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const std::string& text) = 0;
    // True when the data row holds no text in any of its data cells (a row
    // number shown in column 0 does not count).
    virtual bool RowIsEmpty(int row) const = 0;

private:
    std::shared_ptr<TGeoTableGrid*> FSelf = std::make_shared<TGeoTableGrid*>(this);
};

} // namespace satrove
