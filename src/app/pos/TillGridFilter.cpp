/*
 * Decides product by product what the till grid shows; filters that are not set let everything
 * through, and the set ones must all match.
 */
#include "app/pos/TillGridFilter.h"

#include "app/pos/TillProduct.h"

namespace {

// Null and empty text both count as no filter.
bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

// Compares as text, so a number 5 matches the text "5"; a product without the value fails a set
// filter.
bool differs(const QVariant &filter, const QVariant &value)
{
    return isSet(filter) && filter.toString() != value.toString();
}

} // namespace

bool TillGridFilter::shows(const TillProduct &product) const
{
    if (product.allowStock && product.stockQuantity <= 0)
        return false;
    if (differs(categoryId, product.categoryId) || differs(brandId, product.brandId) || differs(warrantyId, product.warrantyId))
        return false;
    if (offer == QLatin1String("with") && !product.hasAnyOffer)
        return false;
    if (offer == QLatin1String("without") && product.hasAnyOffer)
        return false;
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || product.searchText.contains(needle);
}

int TillGridFilter::activeCount() const
{
    return int(isSet(categoryId)) + int(isSet(brandId)) + int(isSet(warrantyId)) + int(!offer.isEmpty());
}
