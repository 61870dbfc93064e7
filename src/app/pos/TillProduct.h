#pragma once

#include "app/offers/PriceOffer.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// One tile of the till's product grid: a top-level product (single, variation parent or
// combo) with what the tile shows and what the search and the filters test. Read once per
// load; the cart re-reads the product by id when a tile is tapped.
struct TillProduct
{
    qint64 id = 0;
    QString name;
    QString sku;
    QString barcode;
    QString productType = QStringLiteral("single");
    QVariant categoryId;
    QVariant brandId;
    QVariant warrantyId;
    double salePrice = 0;
    QVariant wholesalePrice;
    bool allowStock = false;
    double stockQuantity = 0;
    double minStockLevel = 0;
    QString unitShortName;
    QString unitName;
    int variantCount = 0;
    double variantMinPrice = 0;
    double variantMaxPrice = 0;
    int variantWholesaleCount = 0;
    double variantMinWholesalePrice = 0;
    double variantMaxWholesalePrice = 0;
    int componentCount = 0;
    int unitsCount = 0;
    int modifiersCount = 0;
    // Its applicable price offer. Out of the record, as few products have one: a whole list
    // is written into fresh memory, and every byte of a record costs there.
    std::shared_ptr<const offers::PriceOffer> offer;
    bool hasAnyOffer = false;
    std::optional<double> offerPrice;        // not tiered: the offer's unit price
    std::optional<double> offerMinPrice;     // variation: over its lowest and highest price
    std::optional<double> offerMaxPrice;
    QString image;
    QString searchText;                      // lower-cased name, SKU, barcode, variant SKUs

    bool isVariation() const { return productType == QLatin1String("variation"); }
    bool isCombo() const { return productType == QLatin1String("combo"); }
    QString unitLabel() const { return unitShortName.isEmpty() ? unitName : unitShortName; }
};

// Texts, variants, a shared pointer and plain figures, none pointing into the record: a list
// of tiles moves its records' bytes rather than each record anew.
Q_DECLARE_TYPEINFO(TillProduct, Q_RELOCATABLE_TYPE);
