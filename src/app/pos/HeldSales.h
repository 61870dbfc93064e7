#pragma once

#include "app/pos/Cart.h"
#include "app/pos/HeldSale.h"

#include <optional>

class WebStorage;

// Carts parked on this device under the local storage key "posHeldSales", newest first.
// They survive a reload, not a sign-out. A storage that cannot be read starts empty; one that
// cannot be written keeps the list in memory.
class HeldSales
{
public:
    static constexpr const char *STORAGE_KEY = "posHeldSales";

    explicit HeldSales(WebStorage &storage);

    const QList<HeldSale> &list() const { return m_list; }
    // None when the cart is empty; otherwise the cart is parked and reset. `paidTyped`: the
    // cashier had typed the paid amount, which a resumed sale keeps.
    std::optional<HeldSale> holdCurrentSale(Cart &cart, const QString &label = {}, bool paidTyped = false);
    // `resumed`, when given, receives the held sale that came back into the cart.
    bool resumeHeldSale(Cart &cart, const QString &id, HeldSale *resumed = nullptr);
    bool updateHeldSale(const QString &id, const QString &label);
    bool discardHeldSale(const QString &id);
    void clearHeldSales();
    void persistHeldSales();

private:
    int indexOf(const QString &id) const;
    static QVariant labelOf(const QString &text);

    WebStorage &m_storage;
    QList<HeldSale> m_list;
};
