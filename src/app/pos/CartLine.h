#pragma once

#include "app/offers/PriceOffer.h"
#include "app/operations/InstallmentMath.h"
#include "app/pos/CartModifier.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// One line of the cart. Prices include tax and the per-unit charge of the modifiers;
// `quantity` is in the line's unit, `unitFactor` base units per unit.
struct CartLine
{
    qint64 serial = 0;          // identity in the cart: alerts and notices name lines by it
    qint64 productId = 0;
    QVariant parentId;          // the variation parent of a child
    qint64 productUnitId = 0;   // 0: the product's own (base) unit
    double unitFactor = 1;
    QString productName;
    QString productType = QStringLiteral("single");
    QString unitShortName;
    QVariant image;
    bool allowStock = false;
    double stockQuantity = 0;   // on hand in base units when the product was read
    double quantity = 0;
    bool unitIsFraction = false;
    double unitPrice = 0;
    std::optional<double> defaultUnitPrice; // none on a scale line priced by its barcode
    bool customerPrice = false;
    std::optional<double> wholesaleUnitPrice;
    bool wholesalePrice = false;
    std::optional<offers::PriceOffer> offerCtx;
    qint64 offerId = 0;         // 0: no offer gave the line its offer discount
    QString offerName;
    double offerDiscount = 0;
    QVariant taxRateId;
    double taxRate = 0;
    double discount = 0;        // the cashier's, an amount for the whole line
    QList<CartModifier> modifiers;
    std::optional<installment::PlanSnapshot> installmentPlan;
    std::optional<double> stockUnitCost;

    bool isBaseUnit() const { return productUnitId <= 0; }
    bool isCombo() const { return productType == QLatin1String("combo"); }
    double baseQuantity() const { return quantity * (unitFactor == 0 ? 1 : unitFactor); }
    double modifiersTotal() const { return CartModifier::total(modifiers); }
    // quantity x unit price - discount - offer discount; not clamped.
    double goodsTotal() const { return quantity * unitPrice - discount - offerDiscount; }

    // The held form: every field, by the column names the stored sale uses.
    QJsonObject toJson() const;
    static CartLine fromJson(const QJsonObject &object);
};
