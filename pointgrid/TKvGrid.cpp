/*
 * A table widget whose row 0 holds the column titles, with row marks, keyboard editing and CSV
 * import and export. Title cells also carry format characters, from which DspStr and CellAlignment
 * derive how a column is shown, so stored and shown text can differ. Editing commands take their
 * place from CurrentDataRow and CurrentDataCol, change the items and then set the current cell
 * again. NoteEdited remembers an edited cell, which currentChanged may rewrite once another cell
 * becomes current. While FRowIndexDisplay is on, column 0 shows row numbers and stays out of
 * import and export.
 */
#include "pointgrid/TKvGrid.h"

#include "appcore/CsvTable.h"
#include "appcore/GridCellFormat.h"
#include "appcore/RegionalFormat.h"
#include "platform/IoError.h"
#include "pointgrid/FileDialogEx.h"
#include "pointgrid/TKvGridDelegate.h"
#include "pointgrid/TKvGridPoints.h"
#include "points/MessageTexts.h"
#include "points/UserMessages.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace satrove {

namespace {

// The selection mark of a row lives in its column-0 cell.
constexpr int MarkRole = Qt::UserRole + 1;
// Rows added at once when an import runs past the end of the grid.
constexpr int ImportGrowth = 40;
const char* const CsvFilter = "Pliki tekstowe CSV (*.csv)|*.csv|Wszystkie pliki (*.*)|*.*";

std::string Std(const QString& text) { return text.toStdString(); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

void TellUser(const MessageText& message, const IoError& error) {
    Messages().Error(Localized(message, {error.what()}));
}

} // namespace

TKvGrid::TKvGrid(QWidget* parent) : TKvGrid(5, 5, parent) {}

// The size has a lower limit of two rows and one column, so a request for 0 by 0 gives a title row
// and one data row.
TKvGrid::TKvGrid(int rows, int cols, QWidget* parent)
    : QTableWidget(std::max(rows, 2), std::max(cols, 1), parent), FPoints(std::make_unique<TKvGridPoints>(*this)) {
    // Row 0 and column 0 are cells of the grid, drawn as its fixed cells.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new TKvGridDelegate(this));
    // A title shorter than six characters gets five format characters in front, "t" and four
    // spaces. The cells of a new grid are empty, so each title starts as just those five.
    for (int col = 0; col < columnCount(); ++col)
        if (Cells(col, 0).size() < 6)
            SetCells(col, 0, QStringLiteral("t    ") + Cells(col, 0));
    // In a grid of one column the minimum gives column 0, which exists even when FFixedCols is 1.
    setCurrentCell(FFixedRows, std::min(FFixedCols, columnCount() - 1));
}

// The points object was built on this grid, so it goes first, while the grid's other members and
// its base still exist.
TKvGrid::~TKvGrid() { FPoints.reset(); }

// A cell without an item reads as empty text. The column comes first here, while item() takes the
// row first.
QString TKvGrid::Cells(int col, int row) const {
    const QTableWidgetItem* cell = item(row, col);
    return cell != nullptr ? cell->text() : QString();
}

// Positions outside the grid are ignored. Empty text creates no item where none exists, but an
// existing item is kept and only emptied, so a row mark in column 0 survives.
void TKvGrid::SetCells(int col, int row, const QString& text) {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return;
    if (QTableWidgetItem* cell = item(row, col)) {
        cell->setText(text);
    } else if (!text.isEmpty()) {
        setItem(row, col, new QTableWidgetItem(text));
    }
}

QStringList TKvGrid::Naglowek() const {
    QStringList titles;
    for (int col = 0; col < columnCount(); ++col)
        titles << Cells(col, 0);
    return titles;
}

// Widens the grid when there are more titles than columns but never narrows it: three titles in a
// grid of five columns leave columns 3 and 4 with empty titles.
void TKvGrid::SetNaglowek(const QStringList& titles) {
    if (rowCount() < 1)
        setRowCount(1);
    if (titles.size() > columnCount())
        setColumnCount(static_cast<int>(titles.size()));
    for (int col = 0; col < columnCount(); ++col)
        SetCells(col, 0, col < titles.size() ? titles[col] : QString());
}

void TKvGrid::SetRowIndexDisplay(bool value) {
    FRowIndexDisplay = value;
    viewport()->update();
}

void TKvGrid::SetRowSelectionDisplayMode(quint8 value) {
    FRowSelectionDisplayMode = value;
    viewport()->update();
}

// Changes only the boundary that later calls compare with; no cell is moved. A negative value
// counts as 0.
void TKvGrid::SetFixedRows(int value) {
    FFixedRows = std::max(value, 0);
    viewport()->update();
}

void TKvGrid::SetFixedCols(int value) {
    FFixedCols = std::max(value, 0);
    viewport()->update();
}

// Gives the shown form of a cell: a title without going through cell formatting, a data cell
// formatted by its column's title and the regional decimal separator. The stored text is not
// changed.
QString TKvGrid::DspStr(int col, int row) const {
    if (row == 0)
        return Q(TitleText(Std(Cells(col, 0))));
    const QString cell = Cells(col, row);
    if (cell.isEmpty())
        return cell;
    return Q(DisplayCellText(Std(Cells(col, 0)), Std(cell), std::string(1, RegionalDecimalSeparator())));
}

QString TKvGrid::CellDrawText(int col, int row) const {
    // The number is only drawn; whatever column 0 stores stays there.
    if (col == 0 && row >= FFixedRows && FRowIndexDisplay)
        return QString::number(row);
    return DspStr(col, row);
}

Qt::Alignment TKvGrid::CellAlignment(int col, int row) const {
    if (row < FFixedRows)
        return Qt::AlignHCenter;
    switch (TitleAlignment(Std(Cells(col, 0)))) {
    case GridCellAlign::Left:
        return Qt::AlignLeft;
    case GridCellAlign::Center:
        return Qt::AlignHCenter;
    case GridCellAlign::Right:
        break;
    }
    return Qt::AlignRight;
}

// Answers the current row if it is a data row, otherwise the first data row, and -1 when the grid
// has fixed rows only. CurrentDataCol does the same for columns.
int TKvGrid::CurrentDataRow() const {
    const int row = currentRow();
    if (row >= FFixedRows && row < rowCount())
        return row;
    return rowCount() > FFixedRows ? FFixedRows : -1;
}

int TKvGrid::CurrentDataCol() const {
    const int col = currentColumn();
    if (col >= FFixedCols && col < columnCount())
        return col;
    return columnCount() > FFixedCols ? FFixedCols : -1;
}

void TKvGrid::ClearRowCells(int row) {
    // takeItem hands the item over to the caller, hence the delete. Removing the column-0 item
    // also removes the row's mark.
    for (int col = 0; col < columnCount(); ++col)
        delete takeItem(row, col);
}

// Each source item is cloned with all its data, so a mark in column 0 is copied too. Where the
// source has no item, the target's is deleted, so no old text remains.
void TKvGrid::CopyRow(int from, int to) {
    for (int col = 0; col < columnCount(); ++col) {
        const QTableWidgetItem* source = item(from, col);
        if (source != nullptr)
            setItem(to, col, source->clone());
        else
            delete takeItem(to, col);
    }
}

void TKvGrid::CopyCol(int from, int to) {
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem* source = item(row, from);
        if (source != nullptr)
            setItem(row, to, source->clone());
        else
            delete takeItem(row, to);
    }
}

void TKvGrid::AddRowAtEnd() { setRowCount(rowCount() + 1); }

void TKvGrid::InsRow() {
    int row = CurrentDataRow();
    if (row < 0)
        row = std::max(rowCount(), FFixedRows);
    const int col = std::max(CurrentDataCol(), 0);
    insertRow(row);
    setCurrentCell(row, col);
    emit OnInsRow(this);
}

// InsRow puts an empty row at the current place and pushes the original one down. With row 3
// current, the original moves to row 4 and is copied back into row 3, which stays current.
void TKvGrid::DupeRow() {
    InsRow();
    const int row = currentRow();
    if (row >= 0 && row + 1 < rowCount())
        CopyRow(row + 1, row);
}

// The cells are cleared before the row count is checked, so in a grid of two rows the last data
// row is emptied but kept, and OnDelRow is not emitted.
void TKvGrid::DelRow() {
    const int row = CurrentDataRow();
    if (row < 0)
        return;
    const int col = std::max(CurrentDataCol(), 0);
    ClearRowCells(row);
    if (rowCount() < 3)
        return;
    removeRow(row);
    // Removing the last row moves the current cell up: row 4 of five rows becomes row 3 of the
    // remaining four.
    setCurrentCell(std::min(row, rowCount() - 1), col);
    emit OnDelRow(this);
}

void TKvGrid::ClearRow() {
    const int row = CurrentDataRow();
    if (row >= 0)
        ClearRowCells(row);
}

void TKvGrid::InsCol(const QString& title) {
    int col = CurrentDataCol();
    if (col < 0)
        col = columnCount();
    // Read before the insertion, so that the current cell can return to the same row, now in the
    // new column.
    const int row = CurrentDataRow();
    insertColumn(col);
    SetCells(col, 0, title);
    if (row >= 0)
        setCurrentCell(row, col);
}

void TKvGrid::DupeCol() {
    const int col = CurrentDataCol();
    if (col < 0)
        return;
    // The raw title is passed on, format characters included. The insertion moves the original to
    // col + 1, from where its cells are copied back.
    InsCol(Cells(col, 0));
    CopyCol(col + 1, col);
}

void TKvGrid::DelCol() {
    const int col = CurrentDataCol();
    if (col < 0)
        return;
    for (int row = 0; row < rowCount(); ++row)
        delete takeItem(row, col);
    // A single remaining column is only emptied, its title included, and never removed.
    if (columnCount() < 2)
        return;
    const int row = CurrentDataRow();
    removeColumn(col);
    if (row >= 0)
        setCurrentCell(row, std::min(col, columnCount() - 1));
}

void TKvGrid::ClearGrid() {
    // Shrinking to one row discards all data rows with their items and marks; growing again adds
    // one blank data row. The titles in row 0 stay.
    setRowCount(1);
    setRowCount(2);
}

void TKvGrid::UpdateCol(int /*col*/) {
    const int savedRow = currentRow();
    const int savedCol = currentColumn();
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    // Every step that changes the current cell runs currentChanged. Painting is off during the
    // walk, and the earlier setting is put back afterwards, so a caller that had already turned it
    // off keeps it off.
    for (int row = 1; row < rowCount(); ++row)
        setCurrentCell(row, savedCol);
    setCurrentCell(savedRow, savedCol);
    setUpdatesEnabled(updates);
}

// Goes to the row after the last filled one, not to a gap between filled rows. With rows 1 and 3
// filled out of five, the answer is row 4. Column 0 does not count while it shows row numbers.
bool TKvGrid::GoTo1stEmptyRow(bool mayGrow) {
    const int firstCol = FRowIndexDisplay ? 1 : 0;
    int lastFilled = 0;
    for (int row = rowCount() - 1; row >= 1 && lastFilled == 0; --row)
        for (int col = firstCol; col < columnCount(); ++col)
            if (!Cells(col, row).isEmpty()) {
                lastFilled = row;
                break;
            }
    const int col = std::max(CurrentDataCol(), 0);
    // The last row is filled, or only the title row exists, where both sides are 0. A new row is
    // then needed, and without leave to grow the current cell stays where it was.
    if (lastFilled == rowCount() - 1) {
        if (!mayGrow)
            return false;
        AddRowAtEnd();
        ClearRowCells(rowCount() - 1);
        setCurrentCell(rowCount() - 1, col);
        return true;
    }
    setCurrentCell(lastFilled + 1, col);
    return true;
}

// A missing item already means unmarked, so clearing creates none. Setting a mark creates an empty
// item to hold it.
void TKvGrid::SetMark(int row, bool marked) {
    if (row < 0 || row >= rowCount() || columnCount() < 1)
        return;
    QTableWidgetItem* cell = item(row, 0);
    if (cell == nullptr) {
        if (!marked)
            return;
        cell = new QTableWidgetItem;
        setItem(row, 0, cell);
    }
    cell->setData(MarkRole, marked ? QVariant(true) : QVariant());
}

bool TKvGrid::RowSelected(int row) const {
    row = RowArg(row);
    const QTableWidgetItem* cell = row >= 0 ? item(row, 0) : nullptr;
    return cell != nullptr && cell->data(MarkRole).toBool();
}

void TKvGrid::SelectRow(int row) { SetMark(RowArg(row), true); }

void TKvGrid::DeselectRow(int row) { SetMark(RowArg(row), false); }

void TKvGrid::InvertRowSelection(int row) {
    row = RowArg(row);
    SetMark(row, !RowSelected(row));
}

// Starts at 1 because row 0 holds the titles; the other loops over marks do the same.
void TKvGrid::SelectAllRows() {
    for (int row = 1; row < rowCount(); ++row)
        SetMark(row, true);
}

void TKvGrid::DeselectAllRows() {
    for (int row = 1; row < rowCount(); ++row)
        SetMark(row, false);
}

void TKvGrid::InvertRowsSelection() {
    for (int row = 1; row < rowCount(); ++row)
        SetMark(row, !RowSelected(row));
}

int TKvGrid::SelectedRowCount() const {
    int count = 0;
    for (int row = 1; row < rowCount(); ++row)
        if (RowSelected(row))
            ++count;
    return count;
}

// Compares the text that DspStr shows for a title, ignoring case. The first match wins, and -1
// means none.
int TKvGrid::ColIndexByTitle(const QString& title) const {
    for (int col = 0; col < columnCount(); ++col)
        if (Q(TitleText(Std(Cells(col, 0)))).compare(title, Qt::CaseInsensitive) == 0)
            return col;
    return -1;
}

bool TKvGrid::SetCellByTitle(int row, const QString& title, const QString& value) {
    row = RowArg(row);
    const int col = ColIndexByTitle(title);
    if (col < 0 || row < 0 || row >= rowCount())
        return false;
    SetCells(col, row, value);
    return true;
}

// Looks at the cells outside the fixed rows and columns only, so titles and row marks do not make
// a grid filled.
bool TKvGrid::IsEmpty() const {
    for (int row = FFixedRows; row < rowCount(); ++row)
        for (int col = FFixedCols; col < columnCount(); ++col)
            if (!Cells(col, row).isEmpty())
                return false;
    return true;
}

bool TKvGrid::ReadCSV(const QString& path) { return ReadCSV2(path, true, true); }

bool TKvGrid::ReadCSV2(const QString& path, bool replaceTitleRow, bool replaceData) {
    CsvTable file;
    try {
        file = CsvTable::Read(Std(path));
    } catch (const IoError& error) {
        TellUser(msg::CsvUnreadable, error);
        return false;
    }
    // A file without rows counts as read and leaves the grid untouched.
    if (file.Rows.empty())
        return true;

    const int firstCol = FRowIndexDisplay ? 1 : 0;
    const int fileCols = file.ColumnCount + firstCol;
    // Appending must not cut off columns that hold the grid's own data.
    setColumnCount(replaceData ? fileCols : std::max(columnCount(), fileCols));

    int target = 0;
    if (replaceData) {
        // Keeping the grid's titles puts the file's first row into row 1 as data. When appending,
        // replaceTitleRow has no effect and the first row is likewise added as data.
        target = replaceTitleRow ? 0 : 1;
    } else {
        GoTo1stEmptyRow(true);
        target = currentRow();
    }
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    for (const CsvTable::Row& fields : file.Rows) {
        // Growing in blocks avoids a resize for each line. Replacing a grid of 5 rows with 100
        // lines grows it to 45, 85 and 125 rows; the final setRowCount cuts it to 100. The same
        // cut removes old rows when the file is shorter than the grid.
        if (target >= rowCount())
            setRowCount(target + ImportGrowth);
        // A line longer than the first one widens the grid instead of losing its last fields.
        const int needed = static_cast<int>(fields.size()) + firstCol;
        if (needed > columnCount())
            setColumnCount(needed);
        // Old cells go first, since a line with fewer fields would otherwise leave the rest of the
        // previous row behind.
        ClearRowCells(target);
        for (std::size_t i = 0; i < fields.size(); ++i)
            SetCells(static_cast<int>(i) + firstCol, target, Q(fields[i]));
        ++target;
    }
    // The grid keeps one data row below its fixed rows, as every grid does.
    setRowCount(std::max(target, FFixedRows + 1));
    setUpdatesEnabled(updates);
    return true;
}

bool TKvGrid::WriteCSV(const QString& path, bool writeTitleRow, bool keepFormatChars) {
    // The only column shows row numbers, so there is nothing to export: no file is written and the
    // answer is true.
    if (FRowIndexDisplay && columnCount() == 1)
        return true;
    const int firstCol = FRowIndexDisplay ? 1 : 0;
    auto rowCells = [&](int row) {
        CsvTable::Row cells;
        // The stored text is exported, not the form DspStr shows.
        for (int col = firstCol; col < columnCount(); ++col)
            cells.push_back(Std(Cells(col, row)));
        return cells;
    };
    std::vector<std::string> lines;
    if (writeTitleRow)
        lines.push_back(CsvTable::JoinTitles(rowCells(0), keepFormatChars));
    for (int row = 1; row < rowCount(); ++row)
        lines.push_back(CsvTable::JoinRow(rowCells(row)));
    try {
        CsvTable::WriteLines(Std(path), lines);
    } catch (const IoError& error) {
        TellUser(msg::CsvUnwritable, error);
        return false;
    }
    return true;
}

bool TKvGrid::ImportDlg() { return ImportDlg2(true, true); }

bool TKvGrid::ImportDlg2(bool replaceTitleRow, bool replaceData) {
    TOpenDialogEx dialog(this);
    dialog.SetShowPlacesBar(true);
    dialog.Filter = QString::fromUtf8(CsvFilter);
    if (!dialog.Execute())
        return false;
    return ReadCSV2(dialog.FileName, replaceTitleRow, replaceData);
}

bool TKvGrid::ExportDlg(bool writeTitleRow, bool keepFormatChars) {
    TSaveDialogEx dialog(this);
    dialog.SetShowPlacesBar(true);
    dialog.Filter = QString::fromUtf8(CsvFilter);
    dialog.FilterIndex = 1;
    dialog.DefaultExt = QStringLiteral("csv");
    if (!dialog.Execute())
        return false;
    return WriteCSV(dialog.FileName, writeTitleRow, keepFormatChars);
}

TGeoTableGrid& TKvGrid::GeoTableGrid() { return *FPoints; }

// Remembers the cell for currentChanged, which does the re-formatting.
void TKvGrid::NoteEdited(int col, int row) {
    fRow = row;
    fCol = col;
}

// Moves right, then to column 1 of the next row: with five columns, row 2 column 4 leads to row 3
// column 1. On the last cell a row is added if FRowCountChanging allows it; otherwise the move
// stays in the last row.
void TKvGrid::EnterAfterEdit() {
    const int row = currentRow();
    const int col = currentColumn();
    if (row < 0 || col < 0)
        return;
    // Skips column 0 unless it is the only one.
    const int firstCol = std::min(1, columnCount() - 1);
    if (col < columnCount() - 1) {
        setCurrentCell(row, col + 1);
    } else if (row < rowCount() - 1) {
        setCurrentCell(row + 1, firstCol);
    } else if (FRowCountChanging) {
        AddRowAtEnd();
        setCurrentCell(row + 1, firstCol);
    } else {
        setCurrentCell(row, firstCol);
    }
}

void TKvGrid::keyPressEvent(QKeyEvent* event) {
    const int row = currentRow();
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    switch (event->key()) {
    case Qt::Key_Down:
        // The row must exist before the base class handles the key, which then moves into it.
        if (FRowCountChanging && row == rowCount() - 1)
            AddRowAtEnd();
        break;
    case Qt::Key_F5:
        if (row >= 0) {
            // Marks or unmarks the row and steps down, so repeated presses work through
            // consecutive rows.
            InvertRowSelection(row);
            if (row < rowCount() - 1)
                setCurrentCell(row + 1, std::max(currentColumn(), 0));
            viewport()->update();
        }
        break;
    case Qt::Key_W:
        // Ctrl+W and Ctrl+K return early, so the base class does not also take them as input. The
        // plain letters go on to it and can start an edit.
        if (ctrl && FRowCountChanging) {
            InsRow();
            event->accept();
            return;
        }
        break;
    case Qt::Key_K:
        if (ctrl && FRowCountChanging) {
            DelRow();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableWidget::keyPressEvent(event);
}

void TKvGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The press is consumed here, so a click on a fixed cell neither selects it nor moves the
    // current cell.
    if (index.isValid() && IsFixed(index.column(), index.row())) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

QModelIndex TKvGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex index = QTableWidget::moveCursor(cursorAction, modifiers);
    if (!index.isValid() || !IsFixed(index.column(), index.row()))
        return index;
    // Pulls a move into the fixed area back to the nearest data cell: with one fixed row, Up from
    // row 1 aims at row 0 and ends at row 1. The upper limit is applied last, so the result stays
    // inside the grid.
    const int row = std::min(std::max(index.row(), FFixedRows), rowCount() - 1);
    const int col = std::min(std::max(index.column(), FFixedCols), columnCount() - 1);
    return model()->index(row, col);
}

// Refuses every trigger on fixed cells, so titles cannot be changed by typing or double-clicking.
bool TKvGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && IsFixed(index.column(), index.row()))
        return false;
    return QTableWidget::edit(index, trigger, event);
}

void TKvGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The base class stores a pending edit first; the re-formatting must see it.
    QTableWidget::currentChanged(current, previous);
    // Rows or columns may have been removed since the edit, so the remembered position is checked
    // against the present size.
    if (fRow < 0 || fCol < 0 || fRow >= rowCount() || fCol >= columnCount())
        return;
    if (current.row() == fRow && current.column() == fCol)
        return;
    const QString text = Cells(fCol, fRow);
    // For columns with 'z' at format position 3 the shown form replaces the stored text, so later
    // reads and exports get the formatted value.
    if (!text.isEmpty() && TitleFormatChar(Std(Cells(fCol, 0)), 3) == 'z')
        SetCells(fCol, fRow, DspStr(fCol, fRow));
}

} // namespace satrove
