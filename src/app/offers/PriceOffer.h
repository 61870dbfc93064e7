#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class SqlRow;

namespace offers {

// One quantity tier of a tiered discount.
struct OfferTier
{
    double minQuantity = 0;
    QString discountType = QStringLiteral("percentage"); // "percentage" or "fixed"
    double discountValue = 0;

    QVariantMap toMap() const;
    // Reads {min_quantity, discount_type, discount_value}; values that are not numbers count as 0.
    static OfferTier fromMap(const QVariantMap &map);
};
using OfferTiers = QList<OfferTier>;

// The price offer a product carries, as read from a product row with the offer columns
// (has_offer, offer_id, offer_name, offer_type, offer_value, offer_max_discount,
// offer_min_quantity, offer_tiers) and, for a cart line, kept as its snapshot: later price
// changes of the line do not move the offer's base.
struct PriceOffer
{
    bool hasOffer = false;
    qint64 offerId = 0;
    QString offerName;
    QString offerType;           // as stored
    double offerValue = 0;
    QVariant offerMaxDiscount;   // null when none
    QVariant offerMinQuantity;   // null when none
    OfferTiers offerTiers;       // ascending minimum quantity
    double basePrice = 0;        // the product's sale price when the row was read

    // `has_offer` is 1 and the row names an offer type.
    bool applicable() const;
    static PriceOffer fromRow(const QVariantMap &row);
    // The same from a row with the offer columns and sale_price; the tiers are read apart.
    static PriceOffer fromRow(const SqlRow &row);
    QVariantMap toMap() const;
};

// The product row's offer is applicable (has_offer 1 with an offer type).
bool hasOffer(const QVariantMap &row);

// The qualifying tier (q >= its minimum) with the greatest minimum; among equal minimums the
// later one. None without a qualifying tier.
std::optional<OfferTier> pickTier(const OfferTiers &tiers, double quantity);

// Whether the offer takes effect at `quantity`.
bool offerApplies(const PriceOffer &offer, double quantity);

// The unit price after the price offer, never below 0. Without a quantity (display prices)
// no per-line cap applies; with one, the discount per unit is at most max_discount / quantity.
double offerUnitPrice(double price, const PriceOffer &offer, std::optional<double> quantity = std::nullopt);

// The snapshot a cart line keeps: none unless the row has an applicable price offer.
std::optional<PriceOffer> offerSnapshot(const QVariantMap &row);
std::optional<PriceOffer> offerSnapshot(const PriceOffer &offer);

} // namespace offers
