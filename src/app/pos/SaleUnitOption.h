#pragma once

#include <QString>

#include <cmath>
#include <optional>

// One unit a product sells in: its own (base) unit or an active pack unit, as the unit picker
// lists it and as a pack barcode matches it.
struct SaleUnitOption
{
    qint64 productUnitId = 0;              // 0: the product's own unit
    double unitFactor = 1;                 // base units per unit, never 0
    QString unitName;                      // empty: the cart keeps the line's unit name
    double unitPrice = 0;                  // the base unit's after its price offer
    double originalPrice = 0;              // before the offer; 0 when the option names none
    std::optional<double> wholesalePrice;  // only when above 0
    bool hasOffer = false;
    bool unitIsFraction = false;

    bool isBase() const { return productUnitId <= 0; }
    // The list price the customer's prices start from: the original price when it has one.
    double listPrice() const { return std::isfinite(originalPrice) && originalPrice > 0 ? originalPrice : unitPrice; }
};
