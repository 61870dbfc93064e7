#pragma once

#include <QStyledItemDelegate>

// Draws a cell's check box in the middle of the cell (cells without one stay empty) and
// toggles it on a click anywhere in the cell or on Space.
class CheckCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
