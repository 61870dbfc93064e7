/*
 * Turns one look-up row into a SaleProduct, with fallbacks for an empty product type, a missing
 * image and a wholesale price that is not usable.
 */
#include "app/pos/SaleProduct.h"

#include "app/pos/RowText.h"
#include "host/sql/SqlRow.h"

#include <cmath>

// Also used for the wholesale price of pack units. NaN and infinity are refused along with 0 and
// negatives, so 12.5 gives 12.5 and 0 gives no price.
std::optional<double> SaleProduct::positivePrice(const SqlRow &row, const QString &column)
{
    const double price = row.toDouble(column);
    return std::isfinite(price) && price > 0 ? std::optional<double>(price) : std::nullopt;
}

SaleProduct SaleProduct::fromRow(const SqlRow &row)
{
    SaleProduct product;
    product.id = row.toInt("id");
    product.parentId = row.toInt("parent_id");
    product.name = row.text("name");
    product.sku = row.text("sku");
    const QString type = row.text("product_type");
    // An empty type keeps the record's default, "single", so the product is neither a variation
    // parent nor a combo.
    if (!type.isEmpty())
        product.productType = type;
    product.allowStock = row.toInt("allow_stock") == 1;
    product.stockQuantity = row.toDouble("stock_quantity");
    product.minStockLevel = row.toDouble("min_stock_level");
    product.salePrice = row.toDouble("sale_price");
    product.wholesalePrice = positivePrice(row, "wholesale_price");
    product.unitName = row.text("unit_name");
    product.unitShortName = row.text("unit_short_name");
    product.unitIsFraction = row.toInt("unit_is_fraction") == 1;
    product.taxRateId = row.toInt("tax_rate_id");
    product.taxRate = row.toDouble("tax_rate");
    product.image = RowText::first({row.value("image"), row.value("parent_image")});
    product.offer = offers::PriceOffer::fromRow(row);
    return product;
}
