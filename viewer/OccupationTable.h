#pragma once
// The table of every occupation: day, time, point, code, base, antenna
// height, satellites, PDOP, RH, RV, N, E, EL, LA, LN, HT, with the values
// spelled as in the field book. Sorting and filtering work on a list of row
// numbers, so a million rows sort in a fraction of a second; the CSV export
// writes the rows shown, in the order shown.

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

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
        cBase,
        cAntenna,
        cSatellites,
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
    // (-1 for every day).
    void SetFilter(const QString& text, int day);

    // The text of a cell, as shown and exported.
    std::string CellText(int occupation, int column) const;
    static QString ColumnTitle(int column);
    int OccupationOfRow(int row) const { return FRows[static_cast<std::size_t>(row)]; }
    // The row showing an occupation, or -1 when it is filtered out.
    int RowOfOccupation(int occupation) const;
    // The shown rows as CSV lines (title row first), in the point grid's convention.
    std::vector<std::string> CsvLines() const;

private:
    void Rebuild();

    std::shared_ptr<const TViewerBook> FBook;
    std::vector<int> FRows;
    QString FFilter;
    int FFilterDay = -1;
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

    // Writes the shown rows to a CSV file; throws IoError.
    void ExportCsv(const QString& path) const;

public slots:
    void ShowOccupation(int occupation);
    void ExportCsvDialog();

signals:
    void OccupationChosen(int occupation);

private:
    void ApplyFilter();

    std::shared_ptr<const TViewerBook> FBook;
    TOccupationModel* FModel;
    QTableView* FView;
    QLineEdit* FFilter;
    QComboBox* FDay;
    QLabel* FCount;
    bool FShowing = false;
};

} // namespace satrove
