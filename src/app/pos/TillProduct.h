#pragma once

#include "app/offers/PriceOffer.h"

#include <QString>
#include <QVariant>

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
    std::optional<offers::PriceOffer> offer; // its applicable price offer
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
