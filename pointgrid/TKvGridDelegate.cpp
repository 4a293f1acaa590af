/*
 * Paints a grid cell in layers: background, then selection mark, then text, asking the grid for
 * the text, alignment and fixed state. An edit comes back through setModelData, which stores it
 * and then tells the grid which cell changed. Return and Enter in an editor are intercepted so
 * that storing, closing and moving on happen in that order.
 */
#include "pointgrid/TKvGridDelegate.h"

#include "pointgrid/TKvGrid.h"

#include <QKeyEvent>
#include <QPainter>

namespace satrove {

TKvGridDelegate::TKvGridDelegate(TKvGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

QColor TKvGridDelegate::MarkColor(quint8 mode, const QPalette& palette) {
    switch (mode) {
    case 1:
        return palette.color(QPalette::Dark);
    case 2:
        return QColor(255, 0, 0);
    case 3:
        return QColor(0, 128, 0);
    default:
        return {};
    }
}

void TKvGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    const int col = index.column();
    const QRect rect = option.rect;
    const QPalette& palette = option.palette;
    const bool fixed = FGrid->IsFixed(col, row);

    painter->save();
    QColor textColor = palette.color(QPalette::Text);
    // Tested before the selected state, so a fixed cell keeps its button look even when selected.
    if (fixed) {
        painter->fillRect(rect, palette.button());
        painter->setPen(palette.color(QPalette::Mid));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        textColor = palette.color(QPalette::ButtonText);
    } else if (option.state & QStyle::State_Selected) {
        painter->fillRect(rect, palette.highlight());
        textColor = palette.color(QPalette::HighlightedText);
    } else {
        painter->fillRect(rect, palette.base());
    }

    const QString text = FGrid->CellDrawText(col, row);
    // Filled over the background but under the text, so a row number in column 0 stays visible on
    // the mark.
    if (row >= FGrid->FixedRows() && col == 0 && FGrid->RowSelectionDisplayMode() != 0 && FGrid->RowSelected(row))
        painter->fillRect(rect, MarkColor(FGrid->RowSelectionDisplayMode(), palette));
    if (!text.isEmpty()) {
        painter->setPen(textColor);
        painter->setFont(option.font);
        // Plain text: no mnemonic ("&") processing, one line.
        painter->drawText(rect.adjusted(2, 2, -2, -2),
                          static_cast<int>(FGrid->CellAlignment(col, row) | Qt::AlignVCenter | Qt::TextSingleLine),
                          text);
    }
    painter->restore();
    // Emitted after restore(), so handlers get the painter without the pen and font set above.
    emit FGrid->OnDrawCell(painter, col, row, rect);
}

void TKvGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    QStyledItemDelegate::setModelData(editor, model, index);
    // Comes after the base call, so the new text is already in the model when the grid is told.
    FGrid->NoteEdited(index.column(), index.row());
}

bool TKvGridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* editor = qobject_cast<QWidget*>(object);
            if (editor != nullptr) {
                // The view answers commitData by calling setModelData, so it must precede
                // closeEditor, which ends the editor's life.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                FGrid->EnterAfterEdit();
                // Consumed here, since the base class would commit and close again for the same
                // key.
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace satrove
