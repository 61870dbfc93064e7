#pragma once

#include <QStyledItemDelegate>

#include <functional>

class ProductStore;

// The products list's sale price cell (the list price struck through above the offer price)
// and stock cell (bold in the danger colour at or below the minimum level).
class ProductCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Kind { Price, Stock };
    ProductCellDelegate(Kind kind, const ProductStore *store, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Kind m_kind;
    const ProductStore *m_store;
};
