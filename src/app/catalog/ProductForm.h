#pragma once

#include "host/sql/CheckedMap.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

// One pack unit of a single product: `id` the stored row kept, or null for a new one.
struct ProductUnitForm
{
    QVariant id;
    QVariant unitId;
    QVariant factor;
    QVariant costPrice;
    QVariant salePrice;
    QVariant wholesalePrice;
    QVariant barcode;
    QVariant sku;
};

// One attribute value a variant is made of.
struct ProductVariantPair
{
    QVariant attributeId;
    QVariant attributeValueId;
};

// One variant of a variation product; its name is the parent's and `label`.
struct ProductVariantForm
{
    QVariant id;
    QString label;
    QVariant isActive = 1;
    QVariant sku;
    QVariant barcode;
    QVariant costPrice;
    QVariant salePrice;
    QVariant wholesalePrice;
    QVariant image;
    QVariant openingStock;
    QList<ProductVariantPair> combos;
};

// One component of a combo: blank or 0 as its quantity is one of it.
struct ProductComponentForm
{
    QVariant componentProductId;
    QVariant quantity;
};

// What the product form hands the store. Figures stay as typed (a text, a number or null):
// the writer refuses what breaks its column's rule, whoever built the form. `productType`
// "variation" or "combo", anything else a single product.
struct ProductForm
{
    QString productType = QStringLiteral("single");
    QString name;
    QVariant description;
    QVariant categoryId;
    QVariant unitId;
    QVariant taxRateId;
    QVariant brandId;
    QVariant warrantyId;
    QVariant minStockLevel;
    QVariant allowStock;
    QVariant allowExpiry;
    QVariant expireAfterValue;
    QVariant expireAfterType;
    QVariant minExpiryLevel;
    QVariant priceIncludesTax;
    QVariant isActive = 1;
    // A "data:image/..." text, anything else none.
    QVariant image;
    QVariant sku;
    QVariant barcode;
    QVariant costPrice;
    QVariant salePrice;
    QVariant wholesalePrice;
    QVariant openingStock;
    QList<ProductUnitForm> units;
    QVariantList modifierIds;
    // None: the product's plans stay as they are.
    std::optional<QVariantList> installmentPlanIds;
    // None given: every branch.
    QVariantList branchIds;
    QList<ProductVariantForm> variants;
    QList<ProductComponentForm> components;

    // How fromValues reads the top-level values: every field the product dialog has
    // (`EveryField`: one it lacks is a fault, reported as a checked read), or only those
    // given (`GivenOnly`: a quick caller, a test or a sheet's row; the rest keep the
    // defaults above). The lists' entries are read as given either way.
    enum class Reads { EveryField, GivenOnly };
    // The form from values named as the products columns, plus `product_type`,
    // `opening_stock`, `units`, `modifierIds`, `installmentPlanIds` (only when given),
    // `branch_ids`, `variants` and `components`.
    static ProductForm fromValues(const CheckedMap &values, Reads reads = Reads::GivenOnly);
};
