#pragma once

#include <QStyledItemDelegate>

// The cells of the account statement table: striped rows, amounts at the end side, the
// balance column and the "Previous Balance" row in bold.
class StatementCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
