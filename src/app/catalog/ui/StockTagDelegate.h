#pragma once

#include <QStyledItemDelegate>

// Draws a ledger cell as a tag in its row's direction colour: success for stock in, danger
// for stock out.
class StockTagDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
