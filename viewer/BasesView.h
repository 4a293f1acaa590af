#pragma once
// The list of a field book's base set-ups: name, day, set-up time (the time
// of its first occupation), plane position (estimated from its occupations),
// latitude and longitude, height, number of occupations, and the first and
// last occupation. Choosing one shows it on the map and the timeline and
// selects its occupations.

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>

class QTableView;

namespace satrove {

struct TViewerBook;

class TBasesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        cName,
        cDay,
        cSetUp,
        cN,
        cE,
        cLatitude,
        cLongitude,
        cHeight,
        cOccupations,
        cFirst,
        cLast,
        ColumnCount
    };

    explicit TBasesModel(QObject* parent = nullptr);
    void SetBook(std::shared_ptr<const TViewerBook> book);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text of a cell as shown (a row is a base).
    QString CellText(int base, int column) const;

private:
    std::shared_ptr<const TViewerBook> FBook;
};

class TBasesView : public QWidget {
    Q_OBJECT
public:
    explicit TBasesView(QWidget* parent = nullptr);

    void SetBook(std::shared_ptr<const TViewerBook> book);
    TBasesModel* Model() const { return FModel; }
    QTableView* View() const { return FView; }
    // Selects a base's row (without signalling).
    void ShowBase(int base);

signals:
    void BaseChosen(int base);

private:
    TBasesModel* FModel;
    QTableView* FView;
    bool FShowing = false;
};

} // namespace satrove
