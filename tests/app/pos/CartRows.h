#pragma once

#include "app/pos/Cart.h"

#include <QVariantMap>

// Product rows and unit options as the till's look-ups give them.
namespace cartrows {

inline QVariantMap product(qint64 id, double price, double stock = 100, bool keepsStock = true)
{
    return {{"id", id},
            {"name", QStringLiteral("Product %1").arg(id)},
            {"product_type", "single"},
            {"allow_stock", keepsStock ? 1 : 0},
            {"stock_quantity", stock},
            {"unit_is_fraction", 0},
            {"unit_short_name", "pc"},
            {"sale_price", price},
            {"wholesale_price", 0},
            {"tax_rate", 0}};
}

inline QVariantMap pack(qint64 unitId, double factor, double price)
{
    return {{"product_unit_id", unitId}, {"unit_factor", factor}, {"unit_name", "pack"}, {"unit_price", price},
            {"original_price", price}, {"unit_is_fraction", 0}};
}

inline QVariantMap withPercentOffer(QVariantMap row, double percent)
{
    row.insert("has_offer", 1);
    row.insert("offer_id", 7);
    row.insert("offer_name", "Ten off");
    row.insert("offer_type", "percentage_discount");
    row.insert("offer_value", percent);
    return row;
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
