#pragma once

#include "app/pos/Cart.h"


// Product records and unit options as the till's look-ups read them.
namespace cartrows {

inline SaleProduct product(qint64 id, double price, double stock = 100, bool keepsStock = true)
{
    SaleProduct p;
    p.id = id;
    p.name = QStringLiteral("Product %1").arg(id);
    p.allowStock = keepsStock;
    p.stockQuantity = stock;
    p.unitShortName = QStringLiteral("pc");
    p.salePrice = price;
    p.offer.basePrice = price;
    return p;
}

inline SaleUnitOption pack(qint64 unitId, double factor, double price, const QString &name = QStringLiteral("pack"))
{
    SaleUnitOption option;
    option.productUnitId = unitId;
    option.unitFactor = factor;
    option.unitName = name;
    option.unitPrice = price;
    option.originalPrice = price;
    return option;
}

inline SaleProduct withPercentOffer(SaleProduct p, double percent)
{
    p.offer.hasOffer = true;
    p.offer.offerId = 7;
    p.offer.offerName = QStringLiteral("Ten off");
    p.offer.offerType = QStringLiteral("percentage_discount");
    p.offer.offerValue = percent;
    return p;
}

// A cart whose costing answers `unitCost` per base unit for every line, without a database.
inline CartSettings settings(double fractionStep = 1, double unitCost = 0, bool allowStock = true)
{
    CartSettings s;
    s.fractionStep = fractionStep;
    s.allowStock = allowStock;
    s.costLines = [unitCost](const QList<CostLineInput> &lines) {
        CostedSale sale;
        for (const CostLineInput &line : lines) {
            CostedLine costed;
            costed.total = line.quantity * line.unitFactor * unitCost;
            costed.unitCost = line.unitFactor * unitCost;
            costed.baseUnitCost = unitCost;
            sale.total += costed.total;
            sale.lines.append(costed);
        }
        return std::optional<CostedSale>(sale);
    };
    return s;
}

} // namespace cartrows
