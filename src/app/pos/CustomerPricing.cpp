/*
 * Builds the text key for last prices and looks them up by it; writers must use the same `key`
 * function to be found.
 */
#include "app/pos/CustomerPricing.h"

QString CustomerPricing::key(qint64 productId, qint64 productUnitId)
{
    // Units of 0 or below share the base key: product 7 gives "7:0" for unit 0 or -1, and "7:3"
    // for unit 3.
    return QString::number(productId) + QLatin1Char(':') + QString::number(productUnitId > 0 ? productUnitId : 0);
}

std::optional<double> CustomerPricing::lastPrice(qint64 productId, qint64 productUnitId) const
{
    const auto found = lastPrices.constFind(key(productId, productUnitId));
    if (found == lastPrices.constEnd())
        return std::nullopt;
    return *found;
}
