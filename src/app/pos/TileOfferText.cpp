/*
 * Turns the offers on a product into one translated line for its tile. An offer's type is
 * normalized first and then picks the phrase, with amounts formatted by the caller's `money` and
 * plain counts and percentages in shortest form. The price offer gives at most one phrase; the
 * cart offers add theirs in list order. A type without a branch here adds nothing.
 */
#include "app/pos/TileOfferText.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/offers/OfferKinds.h"
#include "app/pos/TillProduct.h"

namespace {

QString number(const QVariant &value)
{
    return num::shortest(num::fromValue(value));
}

} // namespace

QString tileOfferText(const TillProduct &product, const QList<offers::CartOffer> &cartOffers,
                      const std::function<QString(double)> &money)
{
    using namespace offers;
    QStringList texts;
    // The pointer is null for a product without a price offer, and an offer that is not applicable
    // is passed over.
    if (product.offer && product.offer->applicable()) {
        const PriceOffer &offer = *product.offer;
        const QString type = normalizeOfferType(offer.offerType);
        if (type == QLatin1String(kind::PercentageDiscount))
            texts.append(t("{value}% off", {{"value", num::shortest(offer.offerValue)}}));
        else if (type == QLatin1String(kind::FixedDiscount))
            texts.append(t("{amount} off", {{"amount", money(offer.offerValue)}}));
        else if (type == QLatin1String(kind::FixedPrice))
            texts.append(t("New price {price}", {{"price", money(offer.offerValue)}}));
        else if (type == QLatin1String(kind::TieredDiscount))
            texts.append(t("Buy more, save more"));
    }
    // The list may hold offers of other products; `listed` tells whether this one is among the
    // offer's own products.
    for (const CartOffer &offer : cartOffers) {
        const QString type = normalizeOfferType(offer.offerType);
        const bool listed = offer.productIds.contains(product.id);
        if (type == QLatin1String(kind::BuyXGetY) && listed) {
            texts.append(t("Buy {buy} get {get} free", {{"buy", number(offer.buyQuantity)}, {"get", number(offer.getQuantity)}}));
        } else if (type == QLatin1String(kind::BuyProductGetProduct)) {
            // Both sides of the offer get a phrase: a product to buy names its reward, and the
            // reward names the first product to buy. A product on both sides gets just the first
            // phrase. A getProductId of 0 means no reward product to match.
            if (listed)
                texts.append(t("Buy {buy} get {get} {product} free",
                               {{"buy", number(offer.buyQuantity)}, {"get", number(offer.getQuantity)},
                                {"product", offer.rewardProduct ? offer.rewardProduct->name : QString()}}));
            else if (offer.getProductId != 0 && offer.getProductId == product.id)
                texts.append(t("Free when you buy {product}",
                               {{"product", offer.products.isEmpty() ? QString() : offer.products.first().name}}));
        } else if (type == QLatin1String(kind::BundlePrice) && listed) {
            texts.append(t("Bundle for {price}", {{"price", money(num::fromValue(offer.bundlePrice))}}));
        } else if (type == QLatin1String(kind::MixAndMatch) && listed) {
            texts.append(t("Any {n} for {price}", {{"n", number(offer.buyQuantity)}, {"price", money(num::fromValue(offer.bundlePrice))}}));
        } else if (type == QLatin1String(kind::SpendXGetDiscount) || type == QLatin1String(kind::Coupon)) {
            // A spend or coupon offer that does not list the product adds nothing to its tile.
            if (!listed)
                continue;
            const double value = num::fromValue(offer.value);
            // A value of 10 reads "10%" for the percentage kind and goes through `money` for other
            // kinds.
            const QString discount =
                offer.discountKind == QLatin1String("percentage") ? num::shortest(value) + QLatin1Char('%') : money(value);
            if (type == QLatin1String(kind::SpendXGetDiscount))
                texts.append(t("Spend {amount} get {discount} off", {{"amount", money(num::fromValue(offer.minAmount))}, {"discount", discount}}));
            else
                texts.append(t("Coupon {code}: {discount} off", {{"code", offer.couponCode}, {"discount", discount}}));
        }
    }
    return texts.isEmpty() ? t("Has an offer") : texts.join(QStringLiteral(" • "));
}
