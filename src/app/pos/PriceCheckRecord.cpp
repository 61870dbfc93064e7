/*
 * Turns one looked-up product row into the values a price check displays. The matched pack unit is
 * settled first, since it decides the label and the price and rules out a discounted price. Offer,
 * stock and tax follow, the last two also subject to the caller's switches.
 */
#include "app/pos/PriceCheckRecord.h"

#include "app/core/Numbers.h"
#include "app/offers/OfferKinds.h"
#include "app/offers/PriceOffer.h"
#include "app/pos/RowText.h"

PriceCheckRecord PriceCheckRecord::from(const CheckedMap &row, bool allowStock, bool allowTax)
{
    PriceCheckRecord record;
    const QString type = row.value("product_type").toString();
    const bool hasParent = !row.value("parent_id").isNull() && num::fromValue(row.value("parent_id")) > 0;
    // A variation without a parent id above 0 counts as the parent itself, and its offer is never
    // marked active.
    record.variationParent = type == QLatin1String("variation") && !hasParent;
    record.name = row.value("name").toString();
    record.image = RowText::first({row.value("image"), row.value("parent_image")});
    record.categoryName = row.value("category_name").toString();
    record.brandName = row.value("brand_name").toString();
    // Only a pack unit's code adds it.
    const QVariantMap unit = row.valueOr("matched_unit").toMap();
    const bool matchedUnit = !unit.isEmpty();
    record.unitLabel = RowText::first({unit.value("unit_name"), row.value("unit_short_name"), row.value("unit_name")});
    record.price = matchedUnit ? num::fromValue(unit.value("unit_price")) : num::fromValue(row.value("sale_price"));
    const bool priceOffer = offers::hasOffer(row.values()) && offers::isPriceOffer(row.value("offer_type").toString());
    record.offerActive = priceOffer && !record.variationParent;
    record.offerName = row.value("offer_name").toString();
    // With a price of 10, an offer price of 8 gives a discounted price of 8 and savings of 2; an
    // offer price of 10 or more leaves both unset. A tiered offer still counts as active but gets
    // no discounted price.
    if (record.offerActive && !matchedUnit && !offers::isTieredOffer(row.value("offer_type").toString())) {
        const double discounted = offers::offerUnitPrice(record.price, offers::PriceOffer::fromRow(row.values()));
        if (discounted < record.price) {
            record.discountedPrice = discounted;
            record.savings = record.price - discounted;
        }
    }
    record.stockShown = allowStock && num::fromValue(row.value("allow_stock")) == 1 && type != QLatin1String("combo");
    // Set even when stockShown is false, so readers must check stockShown first.
    record.inStock = num::fromValue(row.value("stock_quantity")) > 0;
    record.taxName = row.value("tax_rate_name").toString();
    record.taxRate = num::fromValue(row.value("tax_rate_value"));
    record.taxShown = allowTax && !row.value("tax_rate_id").isNull() && num::fromValue(row.value("tax_rate_id")) > 0;
    return record;
}
