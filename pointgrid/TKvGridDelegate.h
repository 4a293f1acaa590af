#pragma once
// Draws the cells of a TKvGrid and finishes the Enter key of its editor.

#include <QStyledItemDelegate>

namespace satrove {

class TKvGrid;

class TKvGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TKvGridDelegate(TKvGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The colour of a selection mark for a RowSelectionDisplayMode (invalid for 0).
    static QColor MarkColor(quint8 mode, const QPalette& palette);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TKvGrid* FGrid;
};

} // namespace satrove
