/*
 * Turns the offer columns of a product row into a PriceOffer and computes from it the unit price
 * at a given quantity. The SqlRow reader leaves the tiers empty, so a tiered offer read that way
 * changes no price until its caller adds them. The yes/no check and the price calculation use the
 * same minimum-quantity test and tier choice, and the snapshot functions decide whether an offer
 * is kept at all. Nothing here holds state, and a limit that is null or not numeric means no
 * limit.
 */
#include "app/offers/PriceOffer.h"

#include "app/core/Numbers.h"
#include "app/offers/OfferKinds.h"
#include "host/sql/SqlRow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace offers {

namespace {

// Keeps a percentage from turning the price negative or raising it: 120 counts as 100 and -5 as 0.
double clampPercent(double value)
{
    return std::clamp(value, 0.0, 100.0);
}

// A stored number that may be null or text; none when it is not a finite number.
std::optional<double> optionalNumber(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    // NaN as the fallback tells text that is no number apart from a stored 0.
    const double number = num::fromValue(value, std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

QVariantMap OfferTier::toMap() const
{
    return {{"min_quantity", minQuantity}, {"discount_type", discountType}, {"discount_value", discountValue}};
}

OfferTier OfferTier::fromMap(const QVariantMap &map)
{
    OfferTier tier;
    tier.minQuantity = num::fromValue(map.value("min_quantity"));
    const QString type = map.value("discount_type").toString();
    tier.discountType = type.isEmpty() ? QStringLiteral("percentage") : type;
    tier.discountValue = num::fromValue(map.value("discount_value"));
    return tier;
}

bool PriceOffer::applicable() const
{
    return hasOffer && !offerType.isEmpty();
}

PriceOffer PriceOffer::fromRow(const QVariantMap &row)
{
    PriceOffer offer;
    offer.hasOffer = num::fromValue(row.value("has_offer")) == 1;
    offer.offerId = qint64(num::fromValue(row.value("offer_id")));
    offer.offerName = row.value("offer_name").toString();
    offer.offerType = row.value("offer_type").toString();
    offer.offerValue = num::fromValue(row.value("offer_value"));
    offer.offerMaxDiscount = row.value("offer_max_discount");
    offer.offerMinQuantity = row.value("offer_min_quantity");
    for (const QVariant &tier : row.value("offer_tiers").toList())
        offer.offerTiers.append(OfferTier::fromMap(tier.toMap()));
    offer.basePrice = num::fromValue(row.value("sale_price"));
    return offer;
}

PriceOffer PriceOffer::fromRow(const SqlRow &row)
{
    PriceOffer offer;
    offer.hasOffer = row.toInt("has_offer") == 1;
    offer.offerId = row.toInt("offer_id");
    offer.offerName = row.text("offer_name");
    offer.offerType = row.text("offer_type");
    offer.offerValue = row.toDouble("offer_value");
    offer.offerMaxDiscount = row.value("offer_max_discount");
    offer.offerMinQuantity = row.value("offer_min_quantity");
    offer.basePrice = row.toDouble("sale_price");
    return offer;
}

QVariantMap PriceOffer::toMap() const
{
    QVariantList tiers;
    for (const OfferTier &tier : offerTiers)
        tiers.append(tier.toMap());
    // Written as 1 or 0 because both readers compare has_offer with 1.
    return {{"has_offer", hasOffer ? 1 : 0},
            {"offer_id", offerId},
            {"offer_name", offerName},
            {"offer_type", offerType},
            {"offer_value", offerValue},
            {"offer_max_discount", offerMaxDiscount},
            {"offer_min_quantity", offerMinQuantity},
            {"offer_tiers", tiers},
            {"base_price", basePrice}};
}

bool hasOffer(const QVariantMap &row)
{
    return num::fromValue(row.value("has_offer")) == 1 && !row.value("offer_type").toString().isEmpty();
}

std::optional<OfferTier> pickTier(const OfferTiers &tiers, double quantity)
{
    std::optional<OfferTier> best;
    for (const OfferTier &tier : tiers) {
        // Compares minimums instead of relying on list order. With minimums 5, 10 and 20, a
        // quantity of 12 takes 5, replaces it with 10 and passes over 20.
        if (quantity >= tier.minQuantity && (!best || tier.minQuantity >= best->minQuantity))
            best = tier;
    }
    return best;
}

bool offerApplies(const PriceOffer &offer, double quantity)
{
    if (!offer.applicable())
        return false;
    const double minQuantity = optionalNumber(offer.offerMinQuantity).value_or(0);
    if (minQuantity > 0 && quantity < minQuantity)
        return false;
    // Reaching the offer's own minimum is not enough for a tiered offer: a quantity below its
    // lowest tier gets nothing.
    if (isTieredOffer(offer.offerType))
        return pickTier(offer.offerTiers, quantity).has_value();
    return true;
}

double offerUnitPrice(double price, const PriceOffer &offer, std::optional<double> quantity)
{
    const double p = std::isfinite(price) ? price : 0.0;
    if (!offer.applicable())
        return p;
    // A missing, zero, negative or non-finite quantity counts as unlimited: it meets any minimum,
    // picks the highest tier and skips the cap. At price 50 with tiers of 10% from 5 and 20% from
    // 10, the display price is 40.
    const bool limited = quantity && std::isfinite(*quantity) && *quantity > 0;
    const double a = limited ? *quantity : std::numeric_limits<double>::infinity();
    const double minQuantity = optionalNumber(offer.offerMinQuantity).value_or(0);
    if (minQuantity > 0 && a < minQuantity)
        return p;

    const QString type = normalizeOfferType(offer.offerType);
    double next = p;
    if (type == QLatin1String(kind::PercentageDiscount)) {
        next = p * (1 - clampPercent(offer.offerValue) / 100);
    } else if (type == QLatin1String(kind::FixedDiscount)) {
        next = p - offer.offerValue;
    } else if (type == QLatin1String(kind::FixedPrice)) {
        next = offer.offerValue;
    } else if (type == QLatin1String(kind::TieredDiscount)) {
        const std::optional<OfferTier> tier = pickTier(offer.offerTiers, a);
        if (!tier)
            return p;
        // Any discount type other than "fixed" is taken as a percentage.
        next = tier->discountType == QLatin1String("fixed") ? p - tier->discountValue
                                                             : p * (1 - clampPercent(tier->discountValue) / 100);
    } else {
        // A kind without a branch above leaves the price as it was, even where offerApplies
        // returns true.
        return p;
    }

    const double cap = optionalNumber(offer.offerMaxDiscount).value_or(0);
    // The cap covers the whole line, so it is spread over the quantity. At price 100 with 50% off,
    // a cap of 60 and quantity 3, the discount of 50 exceeds 60 / 3 = 20, so the unit price is 80.
    // At quantity 1 the cap does not bite and the price is 50.
    if (cap > 0 && limited && p - next > cap / a)
        next = p - cap / a;
    // A fixed discount larger than the price would otherwise end below 0.
    return std::max(0.0, next);
}

std::optional<PriceOffer> offerSnapshot(const QVariantMap &row)
{
    return offerSnapshot(PriceOffer::fromRow(row));
}

std::optional<PriceOffer> offerSnapshot(const PriceOffer &offer)
{
    if (!offer.applicable() || !isPriceOffer(offer.offerType))
        return std::nullopt;
    return offer;
}

} // namespace offers
