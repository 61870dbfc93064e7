#pragma once

#include <QAbstractListModel>
#include <QHash>

#include <functional>

class TillProductStore;
struct TillProduct;

// The grid's rows: the products the store's filter passes, as many as are paged in. Knows
// the cart's quantity per product for the tiles' badges.
class ProductTileModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { ProductRole = Qt::UserRole + 1, CartQuantityRole, OfferTextRole };

    explicit ProductTileModel(TillProductStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const TillProduct *productAt(int row) const;

    // After the store's rows or filter changed.
    void reload();
    // Adds the next page; false when everything is shown.
    bool showMore();
    void setCartQuantities(const QHash<qint64, double> &quantities);
    void setWholesale(bool wholesale) { m_wholesale = wholesale; }
    bool wholesale() const { return m_wholesale; }
    double cartQuantity(qint64 productId) const { return m_cartQuantities.value(productId); }
    // What the offer mark of a product's tile says (OfferTextRole).
    void setOfferText(std::function<QString(const TillProduct &)> text) { m_offerText = std::move(text); }

private:
    TillProductStore &m_store;
    int m_rows = 0;
    QHash<qint64, double> m_cartQuantities;
    bool m_wholesale = false;
    std::function<QString(const TillProduct &)> m_offerText;
};
