/*
 * Converts the offer form between its struct and a map keyed by column name, in both directions.
 * Reading copies each figure and date as the variant it came as, without judging it, so a bad
 * entry survives to be refused by the form rules. Writing back uses the same keys, which lets
 * those rules look a field up by name and lets a form go through both steps unchanged in meaning.
 * A field added to the struct therefore needs its key in both methods.
 */
#include "app/offers/OfferForm.h"

#include <QVariantMap>

OfferForm OfferForm::fromValues(const CheckedMap &values, Reads reads)
{
    // The fallback counts only for GivenOnly. With EveryField the key itself must be present,
    // though its value may be null.
    const auto read = [&](const char *key, const QVariant &fallback = {}) {
        const QString name = QLatin1String(key);
        return reads == Reads::EveryField ? values.value(name) : values.valueOr(name, fallback);
    };
    OfferForm form;
    form.name = read("name").toString();
    form.offerType = read("offer_type").toString();
    form.value = read("value");
    form.maxDiscount = read("max_discount");
    // No kind's dialog asks for it; a caller may still hand one over.
    form.minQuantity = values.valueOr(QStringLiteral("min_quantity"));
    form.minAmount = read("min_amount");
    form.buyQuantity = read("buy_quantity");
    form.getQuantity = read("get_quantity");
    form.getProductId = read("get_product_id");
    form.rewardType = read("reward_type");
    form.rewardValue = read("reward_value");
    form.bundlePrice = read("bundle_price");
    form.discountKind = read("discount_kind");
    form.couponCode = read("coupon_code");
    // An entry that is not a map still adds a tier, with empty fields, so the list keeps its
    // length and order.
    for (const QVariant &entry : read("tiers").toList()) {
        const QVariantMap tier = entry.toMap();
        form.tiers.append({tier.value(QStringLiteral("min_quantity")),
                           tier.value(QStringLiteral("discount_type")).toString(),
                           tier.value(QStringLiteral("discount_value"))});
    }
    form.startsAt = read("starts_at");
    form.endsAt = read("ends_at");
    form.isActive = read("is_active", 1);
    form.branchIds = read("branch_ids").toList();
    return form;
}

CheckedMap OfferForm::values() const
{
    // Tiers go back under the three keys fromValues reads, in the same order.
    QVariantList tierList;
    for (const OfferTierForm &tier : tiers)
        tierList.append(QVariantMap{{QStringLiteral("min_quantity"), tier.minQuantity},
                                    {QStringLiteral("discount_type"), tier.discountType},
                                    {QStringLiteral("discount_value"), tier.discountValue}});
    // Empty fields are listed too: the form rules read by name through a checked map, where a key
    // left out here would be a fault rather than a blank.
    return CheckedMap(QVariantMap{{QStringLiteral("name"), name},
                                  {QStringLiteral("offer_type"), offerType},
                                  {QStringLiteral("value"), value},
                                  {QStringLiteral("max_discount"), maxDiscount},
                                  {QStringLiteral("min_quantity"), minQuantity},
                                  {QStringLiteral("min_amount"), minAmount},
                                  {QStringLiteral("buy_quantity"), buyQuantity},
                                  {QStringLiteral("get_quantity"), getQuantity},
                                  {QStringLiteral("get_product_id"), getProductId},
                                  {QStringLiteral("reward_type"), rewardType},
                                  {QStringLiteral("reward_value"), rewardValue},
                                  {QStringLiteral("bundle_price"), bundlePrice},
                                  {QStringLiteral("discount_kind"), discountKind},
                                  {QStringLiteral("coupon_code"), couponCode},
                                  {QStringLiteral("tiers"), tierList},
                                  {QStringLiteral("starts_at"), startsAt},
                                  {QStringLiteral("ends_at"), endsAt},
                                  {QStringLiteral("is_active"), isActive},
                                  {QStringLiteral("branch_ids"), branchIds}},
                      QStringLiteral("an offer form"));
}
