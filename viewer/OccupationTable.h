#pragma once
// The table of every occupation: day, time, point, code, the pair's limits
// exceeded, base, antenna height, satellites, epochs, PDOP, RH, RV, N, E,
// EL, LA, LN, HT. The window shows numbers with a decimal comma, latitude
// and longitude in degrees, minutes and seconds (the file's spelling in a
// tooltip) and the placeholder antenna height of a point without height as
// such. Sorting and filtering work on a list of row numbers, so a million
// rows sort in a fraction of a second. Ctrl+C copies the selected rows
// (tab-separated, with the titles) for a spreadsheet; the CSV export writes
// the rows shown, in the order shown, as spelled in the file or with the
// decimal comma.

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QTableView;

namespace satrove {

struct TViewerBook;

class TOccupationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        cDay,
        cTime,
        cPoint,
        cCode,
        cExceeds,
        cBase,
        cAntenna,
        cSatellites,
        cEpochs,
        cPdop,
        cRH,
        cRV,
        cN,
        cE,
        cEL,
        cLA,
        cLN,
        cHT,
        ColumnCount
    };

    explicit TOccupationModel(QObject* parent = nullptr);
    void SetBook(std::shared_ptr<const TViewerBook> book);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Rows whose point number or code holds `text` (any case), on `day`
    // (-1 for every day), and with `onlyExceeding` only those over a limit.
    void SetFilter(const QString& text, int day, bool onlyExceeding = false);

    // The text of a cell as spelled in the file (the CSV export's).
    std::string CellText(int occupation, int column) const;
    // The text of a cell as the window shows it (decimal comma, DMS);
    // `annotated` adds the note of a point without height.
    QString DisplayText(int occupation, int column, bool annotated = true) const;
    // The rows given (row numbers of the table) as tab-separated lines of
    // shown values, the titles first, for the clipboard.
    QString RowsText(const std::vector<int>& rows) const;
    static QString ColumnTitle(int column);
    int OccupationOfRow(int row) const { return FRows[static_cast<std::size_t>(row)]; }
    // The row showing an occupation, or -1 when it is filtered out.
    int RowOfOccupation(int occupation) const;
    // The shown rows as CSV lines (title row first), in the point grid's
    // convention; with `decimalComma` the numbers carry a decimal comma.
    std::vector<std::string> CsvLines(bool decimalComma = false) const;

private:
    void Rebuild();

    std::shared_ptr<const TViewerBook> FBook;
    std::vector<int> FRows;
    QString FFilter;
    int FFilterDay = -1;
    bool FOnlyExceeding = false;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};

class TOccupationTable : public QWidget {
    Q_OBJECT
public:
    explicit TOccupationTable(QWidget* parent = nullptr);

    void SetBook(std::shared_ptr<const TViewerBook> book);
    TOccupationModel* Model() const { return FModel; }
    QTableView* View() const { return FView; }
    QLineEdit* FilterEdit() const { return FFilter; }
    QComboBox* DayBox() const { return FDay; }
    QCheckBox* ExceedingBox() const { return FExceeding; }

    // Writes the shown rows to a CSV file; throws IoError.
    void ExportCsv(const QString& path, bool decimalComma = false) const;
    // The selected rows as RowsText.
    QString SelectedRowsText() const;

public slots:
    void ShowOccupation(int occupation);
    // Selects the rows of some occupations (those shown), the first current.
    void SelectOccupations(const std::vector<int>& occupations);
    void ExportCsvDialog();
    // Copies the selected rows to the clipboard.
    void CopySelection();
    // The flags of the pairs changed (other suffixes or limits).
    void RefreshFlags();

signals:
    void OccupationChosen(int occupation);

private:
    void ApplyFilter();

    std::shared_ptr<const TViewerBook> FBook;
    TOccupationModel* FModel;
    QTableView* FView;
    QLineEdit* FFilter;
    QComboBox* FDay;
    QCheckBox* FExceeding;
    QLabel* FCount;
    bool FShowing = false;
};

} // namespace satrove
