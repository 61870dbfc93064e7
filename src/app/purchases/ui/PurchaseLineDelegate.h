#pragma once

#include <QStyledItemDelegate>

// The editors of the purchase form's lines: a searching product picker (purchasable
// products by name, SKU or barcode), the unit and tax lists, numbers with their decimals
// and steps, and the batch dates.
class PurchaseLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    // The picker chose a product for the line at `row`.
    void productChosen(int row, qint64 productId) const;
};
