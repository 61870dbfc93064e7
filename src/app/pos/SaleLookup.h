#pragma once

#include <QList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The till's product rows: every products column with its unit names and fraction flag,
// tax rate in percent, the parent's image, the on-hand quantity in the active branch (a
// combo: its whole sets) and the current price offer with its tiers. Read only.
class SaleLookup
{
public:
    // By the product's barcode or SKU, else by an active pack unit's (then `matched_unit`).
    // Active products available in the active branch; case-insensitive; nullopt when none.
    static std::optional<QVariantMap> findByCode(const QString &code);
    static std::optional<QVariantMap> findById(qint64 productId);
    // The unit picker's list: the base unit first, then the active pack units by sort, id.
    static QList<QVariantMap> loadProductUnits(const QVariantMap &product);
    // The active children of a variation parent by id, with `offer_price` and `attributes`.
    static QList<QVariantMap> loadProductVariants(qint64 parentId);
};
