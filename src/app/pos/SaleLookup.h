#pragma once

#include "app/pos/SaleProduct.h"
#include "app/pos/SaleUnitOption.h"

#include <QList>

#include <optional>

// The till's products: every products column with its unit names and fraction flag, tax
// rate in percent, the parent's image, the on-hand quantity in the active branch (a combo:
// its whole sets) and the current price offer with its tiers, read into records. Read only.
class SaleLookup
{
public:
    // By the product's barcode or SKU, else by an active pack unit's (then `matchedUnit`).
    // Active products available in the active branch; case-insensitive; nullopt when none.
    static std::optional<SaleProduct> findByCode(const QString &code);
    static std::optional<SaleProduct> findById(qint64 productId);
    // The unit picker's list: the base unit first, then the active pack units by sort, id.
    static QList<SaleUnitOption> loadProductUnits(const SaleProduct &product);
    // The active children of a variation parent by id, with their offer price and attributes.
    static QList<SaleProduct> loadProductVariants(qint64 parentId);
};
