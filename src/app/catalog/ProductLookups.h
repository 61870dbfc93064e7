#pragma once

#include "app/catalog/LookupProduct.h"
#include "host/sql/CheckedMap.h"

#include <QMap>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The look-ups of screens that pick products by typing or by a scanned code: name searches
// for filters and stock entries, top-level products for offers and installment plans,
// purchasable products with their purchase units, returnable products with their sale units,
// and the price-check look-up by barcode or SKU, which also finds a product through the code
// of one of its pack units. Searches are contains-matches of the trimmed text (bound, with
// % and _ matched as themselves), ordered by name, at most LOOKUP_LIMIT rows. Read only.
class ProductLookups
{
public:
    static constexpr int LOOKUP_LIMIT = 50;

    // The text as a string, null read as "", trimmed.
    static QString trimSearch(const QVariant &text);
    // "name - barcode", else "name - sku", else the name.
    static QString productDisplayNameSql(const QString &alias = QStringLiteral("p"));

    // Active products of every kind available in the active branch: {id, name}.
    static SqlRows searchProductNames(const QVariant &text);
    // Active products without a parent, in every branch: {id, name, sku, barcode, product_type}.
    static SqlRows searchParentProducts(const QVariant &text);
    static std::optional<SqlRow> findProductSummary(const QVariant &id);
    // Active products available in the active branch: {id, name, allow_expiry,
    // expire_after_value, expire_after_type}.
    static SqlRows searchMovementProducts(const QVariant &text);
    static std::optional<SqlRow> findMovementProduct(const QVariant &id);

    // Active stock-kept products but combos, available in the active branch.
    static QList<LookupProduct> searchPurchasableProducts(const QVariant &text);
    // Whatever their state or branch (a saved purchase reopens after a product was switched off).
    static QMap<qint64, LookupProduct> findPurchasableProductsByIds(const QVariantList &ids);
    // By the product's own barcode or SKU only.
    static std::optional<LookupProduct> findPurchasableProductByCode(const QVariant &code);
    static std::optional<LookupProduct> findPurchasableProduct(const QVariant &id);
    // The product whose pack unit (in any state) has the barcode or SKU: {product_id,
    // product_name, unit_name (the unit's name, else its short name, else empty), factor}.
    // Tells a scan the purchase look-up does not take why a new product cannot have that code.
    static std::optional<SqlRow> findPackUnitHolder(const QVariant &code);

    // Active products of any kind but variations, available in the active branch.
    static QList<LookupProduct> searchReturnableProducts(const QVariant &text);
    // By the product's barcode or SKU, else through an active pack unit's.
    static std::optional<LookupProduct> findReturnableProductByCode(const QVariant &code);

    // The price-check row: every product column, its category, brand, unit and tax names,
    // the parent's image for a variant, its own stock in the active branch, its (or its
    // parent's) current price offer with the tiers of a tiered one, and `matched_unit` when a
    // pack unit's code found it. Active products available in the active branch, any kind.
    // The row stays checked: a reader's misspelt column is a fault, `matched_unit` optional.
    static std::optional<CheckedMap> findProductByCode(const QVariant &code, LookupCodeColumns columns = {});

private:
    static QList<LookupProduct> withUnits(const SqlRows &rows, bool purchase);
};
