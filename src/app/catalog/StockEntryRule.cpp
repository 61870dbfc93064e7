/*
 * Decides from a products list row whether stock entry appears and whether the user may use it.
 */
#include "app/catalog/StockEntryRule.h"

bool StockEntryRule::shown(const SqlRow &product)
{
    return product.toBool(QStringLiteral("allow_stock"));
}

bool StockEntryRule::usable(const SqlRow &product, bool mayRecordMovements)
{
    return mayRecordMovements && shown(product) && product.text(QStringLiteral("product_type")) == QLatin1String("single");
}
