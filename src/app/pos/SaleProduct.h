#pragma once

#include "app/offers/PriceOffer.h"
#include "app/pos/SaleUnitOption.h"
#include "app/pos/VariantAttribute.h"

#include <QList>
#include <QString>

#include <optional>

class SqlRow;

// A product as the till sells it, read once from the look-up's row: what the cart prices,
// taxes and checks against stock. A variation parent opens the variant picker instead.
struct SaleProduct
{
    qint64 id = 0;
    qint64 parentId = 0;                   // the variation parent of a child; 0 for none
    QString name;
    QString sku;
    QString productType = QStringLiteral("single");
    bool allowStock = false;
    double stockQuantity = 0;              // on hand in the active branch, in base units
    double minStockLevel = 0;
    double salePrice = 0;
    std::optional<double> wholesalePrice;  // only when above 0
    QString unitName;
    QString unitShortName;
    bool unitIsFraction = false;
    qint64 taxRateId = 0;                  // 0: untaxed
    double taxRate = 0;                    // percent, included in the prices
    QString image;                         // its own, else its parent's
    offers::PriceOffer offer;              // the current price offer with its tiers, if any
    std::optional<SaleUnitOption> matchedUnit; // the pack unit whose code found the product
    // A variant as the variant picker lists it: its values and its price after the offer.
    QList<VariantAttribute> attributes;
    std::optional<double> offerPrice;

    // Reads the look-up's columns: products.*, unit_short_name, unit_name, unit_is_fraction,
    // tax_rate, parent_image, stock_quantity and the offer columns. The offer's tiers are
    // read apart.
    static SaleProduct fromRow(const SqlRow &row);
    // A price column read as a price above 0, else none.
    static std::optional<double> positivePrice(const SqlRow &row, const QString &column);

    bool isVariationParent() const { return productType == QLatin1String("variation") && parentId <= 0; }
    bool isCombo() const { return productType == QLatin1String("combo"); }
    // The price offer a new base-unit line keeps; none without an applicable one.
    std::optional<offers::PriceOffer> offerSnapshot() const { return offers::offerSnapshot(offer); }
    // The unit the product was found by, else its own.
    double unitFactor() const { return matchedUnit ? matchedUnit->unitFactor : 1.0; }
    bool sellsFractions() const { return matchedUnit ? matchedUnit->unitIsFraction : unitIsFraction; }
};
