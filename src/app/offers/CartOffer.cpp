/*
 * Fills an offer's typed members from a database row by column name, with one template for both
 * row types, and finds product names within a loaded offer.
 */
#include "app/offers/CartOffer.h"

#include "app/core/Numbers.h"

namespace offers {

namespace {

// The typed members from a map or a row: both read a column by name.
template <class Row>
void readColumns(CartOffer &offer, const Row &row)
{
    offer.id = qint64(num::fromValue(row.value("id")));
    offer.name = row.value("name").toString();
    offer.offerType = row.value("offer_type").toString();
    // Quantities and amounts are copied as they come, so a null is still a null; readers decide
    // what it means.
    offer.buyQuantity = row.value("buy_quantity");
    offer.getQuantity = row.value("get_quantity");
    // A null or unreadable id is meant to end as 0, the value for no reward product.
    offer.getProductId = qint64(num::fromValue(row.value("get_product_id")));
    offer.rewardType = row.value("reward_type").toString();
    offer.rewardValue = row.value("reward_value");
    offer.bundlePrice = row.value("bundle_price");
    offer.minAmount = row.value("min_amount");
    offer.discountKind = row.value("discount_kind").toString();
    offer.value = row.value("value");
    offer.maxDiscount = row.value("max_discount");
    offer.couponCode = row.value("coupon_code").toString();
}

} // namespace

CartOffer CartOffer::fromRow(const QVariantMap &row)
{
    CartOffer offer;
    offer.row = row;
    readColumns(offer, row);
    return offer;
}

CartOffer CartOffer::fromRow(const SqlRow &row)
{
    CartOffer offer;
    // `row` gets a map copy, while the typed members are read from the SqlRow itself.
    offer.row = row.toMap();
    readColumns(offer, row);
    return offer;
}

QString CartOffer::productName(qint64 productId) const
{
    // Assigned products are searched first; a match is returned even when its name is empty,
    // without looking at the reward.
    for (const OfferProduct &product : products) {
        if (product.id == productId)
            return product.name;
    }
    if (rewardProduct && rewardProduct->id == productId)
        return rewardProduct->name;
    return {};
}

} // namespace offers
