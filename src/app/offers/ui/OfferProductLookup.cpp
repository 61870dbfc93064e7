/*
 * Binds the two look-ups to the product catalogue, which is queried on each call.
 */
#include "app/offers/ui/OfferProductLookup.h"

#include "app/catalog/ProductLookups.h"

OfferProductLookup OfferProductLookup::catalogue()
{
    return {[](const QString &text) { return ProductLookups::searchParentProducts(text); },
            [](qint64 id) { return ProductLookups::findProductSummary(id); }};
}
