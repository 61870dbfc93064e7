#pragma once

#include <QStyledItemDelegate>

// The base of the delivery log's painted cells: the cell's background and focus as the view's
// style draws them, the text left to the subclass.
class WhatsappCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Paints the cell without its text and returns the text.
    QString paintEmptyCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};
