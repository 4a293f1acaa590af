#pragma once
// An editable text grid for tables of points and similar records.
//
// Row 0 holds the column titles; each title cell opens with five format
// characters (see appcore/GridCellFormat.h) that say how the column's data cells are
// shown and aligned. Rows 1.. hold the data. Column 0 carries the row
// selection marks and, with RowIndexDisplay, shows the row numbers. The
// leading FixedRows rows and FixedCols columns cannot be edited or made
// current by the user.
//
// Cells are addressed column first, as Cells(col, row). Every cell lives in
// the QTableWidget itself, row 0 and column 0 included, so code that knows
// only QTableWidget (the settings store) sees the same cells.
//
// The grid's class name, as the settings store sees it, is "satrove::TKvGrid".

#include <QStringList>
#include <QTableWidget>

#include <memory>

class QPainter;

namespace satrove {

class TGeoTableGrid;
class TKvGridPoints;

class TKvGrid : public QTableWidget {
    Q_OBJECT

public:
    // A grid of 5 x 5 cells, one fixed row and one fixed column, every
    // title cell given the prefix "t    " (a text column, right-aligned).
    explicit TKvGrid(QWidget* parent = nullptr);
    TKvGrid(int rows, int cols, QWidget* parent = nullptr);
    ~TKvGrid() override;

    // Opening an editor on a cell (fixed cells refuse).
    using QTableWidget::edit;

    // The stored text of a cell (empty outside the grid).
    QString Cells(int col, int row) const;
    // Stores a cell's text; outside the grid nothing happens.
    void SetCells(int col, int row, const QString& text);

    // The title row.
    QStringList Naglowek() const;
    // Replaces row 0 (cells past the list become empty); the grid grows to
    // hold every title.
    void SetNaglowek(const QStringList& titles);

    bool RowCountChanging() const { return FRowCountChanging; }
    void SetRowCountChanging(bool value) { FRowCountChanging = value; }
    bool RowIndexDisplay() const { return FRowIndexDisplay; }
    void SetRowIndexDisplay(bool value);
    // Colour of the selection mark in column 0: 0 none, 1 the palette's
    // shadow colour, 2 red, 3 green.
    quint8 RowSelectionDisplayMode() const { return FRowSelectionDisplayMode; }
    void SetRowSelectionDisplayMode(quint8 value);

    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);

    // Row and column of the cell last edited by the user (-1: none yet).
    int fRow = -1;
    int fCol = -1;

    // The text shown for a cell: the title (without format characters) in
    // row 0, the formatted value in data rows, with the regional decimal separator.
    QString DspStr(int col, int row) const;
    // What a cell draws: the row number in column 0 of a data row with
    // RowIndexDisplay, else DspStr.
    QString CellDrawText(int col, int row) const;
    // How a cell's text is aligned: titles centred, data cells by the fifth
    // format character of their column's title.
    Qt::Alignment CellAlignment(int col, int row) const;

    // Row editing at the current row. InsRow: a new empty row there, then
    // OnInsRow. DupeRow: InsRow, then the former current row copied into it.
    // DelRow: clears the row and, with at least 3 rows, removes it, then
    // OnDelRow. ClearRow: empties every cell and the mark.
    void InsRow();
    void DupeRow();
    void DelRow();
    void ClearRow();
    // Column editing at the current column (cells and widths move).
    void InsCol(const QString& title);
    void DupeCol();
    void DelCol();
    // Empties the data rows and leaves one empty data row.
    void ClearGrid();
    // Makes each data row current in turn (so pending re-formatting of
    // edited cells is applied), then restores the current cell.
    void UpdateCol(int col);
    // Makes the row after the last row with any text current; with
    // `mayGrow` adds a row when that is the last. False when it cannot.
    bool GoTo1stEmptyRow(bool mayGrow);

    // Row selection marks; row -1 is the current row.
    bool RowSelected(int row = -1) const;
    void SelectRow(int row = -1);
    void DeselectRow(int row = -1);
    void InvertRowSelection(int row = -1);
    void SelectAllRows();
    void DeselectAllRows();
    void InvertRowsSelection();
    int SelectedRowCount() const;

    // First column whose title, without its format characters, equals
    // `title` regardless of case; -1 when none.
    int ColIndexByTitle(const QString& title) const;
    // Row -1 is the current row. False when no column has that title.
    bool SetCellByTitle(int row, const QString& title, const QString& value);
    // True when every non-fixed cell is empty.
    bool IsEmpty() const;

    // Import of a ";"- or tab-separated file (see appcore/CsvTable.h). ReadCSV
    // replaces the title row and the data. Without `replaceData` the lines
    // are appended from the first empty row and the grid never loses
    // columns. False when the file could not be read: the user has been told
    // and the grid is unchanged.
    bool ReadCSV(const QString& path);
    bool ReadCSV2(const QString& path, bool replaceTitleRow, bool replaceData);
    // Export as ";"-separated lines. False when the file could not be
    // written: the user has been told and an existing file is unchanged.
    bool WriteCSV(const QString& path, bool writeTitleRow, bool keepFormatChars);
    // The same through a file dialog; false when cancelled or failed.
    bool ImportDlg();
    bool ImportDlg2(bool replaceTitleRow, bool replaceData);
    bool ExportDlg(bool writeTitleRow, bool keepFormatChars);

    // The grid as the point table sees it (owned by the grid; point tables
    // bound to it are unbound when the grid is destroyed).
    TGeoTableGrid& GeoTableGrid();

    // The grid's part of the Enter key while a cell is edited (the editor
    // has already been closed): next column, or column 1 of the next row,
    // adding a row at the end when RowCountChanging.
    void EnterAfterEdit();
    // Called when the user's edit of a cell was stored.
    void NoteEdited(int col, int row);

signals:
    void OnInsRow(QObject* sender);
    void OnDelRow(QObject* sender);
    // After a cell was drawn, with its whole rectangle.
    void OnDrawCell(QPainter* painter, int col, int row, const QRect& rect);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class TKvGridDelegate;

    bool IsFixed(int col, int row) const { return row < FFixedRows || col < FFixedCols; }
    int RowArg(int row) const { return row == -1 ? currentRow() : row; }
    int CurrentDataRow() const;
    int CurrentDataCol() const;
    void SetMark(int row, bool marked);
    void CopyRow(int from, int to);
    void CopyCol(int from, int to);
    void ClearRowCells(int row);
    void AddRowAtEnd();

    bool FRowCountChanging = true;
    bool FRowIndexDisplay = false;
    quint8 FRowSelectionDisplayMode = 2;
    int FFixedRows = 1;
    int FFixedCols = 1;
    std::unique_ptr<TKvGridPoints> FPoints;
};

} // namespace satrove
