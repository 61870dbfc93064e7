/*
 * Presents the store's filtered products as list rows and keeps its own row count, which moves
 * only inside the reset and insert notifications. After the store's filter changes, reload() must
 * run so that views learn the new count.
 */
#include "app/pos/ui/ProductTileModel.h"

#include "app/pos/TillProductStore.h"

ProductTileModel::ProductTileModel(TillProductStore &store, QObject *parent) : QAbstractListModel(parent), m_store(store)
{
    m_rows = m_store.shownCount();
}

int ProductTileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

const TillProduct *ProductTileModel::productAt(int row) const
{
    if (row < 0 || row >= m_rows || row >= m_store.filtered().size())
        return nullptr;
    // Points into the store's list, so it should not be kept across changes to the store.
    return &m_store.products().at(m_store.filtered().at(row));
}

QVariant ProductTileModel::data(const QModelIndex &index, int role) const
{
    const TillProduct *product = productAt(index.row());
    if (!product)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return product->name;
    case ProductRole:
        return product->id;
    case CartQuantityRole:
        return m_cartQuantities.value(product->id);
    case OfferTextRole:
        return product->hasAnyOffer && m_offerText ? m_offerText(*product) : QString();
    default:
        return {};
    }
}

void ProductTileModel::reload()
{
    beginResetModel();
    m_rows = m_store.shownCount();
    endResetModel();
}

bool ProductTileModel::showMore()
{
    if (!m_store.showMore())
        return false;
    const int next = m_store.shownCount();
    if (next > m_rows) {
        // Going from 60 to 120 announces rows 60 to 119; existing rows and the scroll position
        // stay.
        beginInsertRows({}, m_rows, next - 1);
        m_rows = next;
        endInsertRows();
    }
    return true;
}

void ProductTileModel::setCartQuantities(const QHash<qint64, double> &quantities)
{
    if (quantities == m_cartQuantities)
        return;
    // Old and new products both count: going from product 7 to product 9 repaints both tiles, so
    // the badge on 7 disappears.
    QList<qint64> touched = quantities.keys();
    touched.append(m_cartQuantities.keys());
    m_cartQuantities = quantities;
    for (int row = 0; row < m_rows; ++row)
        if (touched.contains(productAt(row)->id))
            emit dataChanged(index(row), index(row), {CartQuantityRole});
}
