/*
 * Holds the fixed catalogue of offer kinds and answers questions about a kind from it. Type names
 * enter as stored text, old or current; normalizeOfferType maps them to a current name, and
 * offerTypeInfo finds the catalogue entry for it. The level and field checks and offerLabel build
 * on that lookup, so a new kind needs an entry in buildInfos. offerValueText does not read the
 * catalogue: it branches on the kind itself and must be extended along with the list.
 */
#include "app/offers/OfferKinds.h"

#include "app/core/Numbers.h"

#include <QHash>

namespace offers {

namespace {

// The entries are filled by position, so their values must follow the member order of
// OfferTypeInfo. The field names must match those passed to kindHasField, since a misspelt one
// simply counts as not listed.
QList<OfferTypeInfo> buildInfos()
{
    const auto price = OfferLevel::Price;
    const auto cart = OfferLevel::Cart;
    return {
        {kind::PercentageDiscount, "Percentage Discount", "Take a percentage off the sale price.", "percentage",
         "info", price, {"value", "max_discount"}},
        {kind::FixedDiscount, "Fixed Discount", "Take a fixed amount off the sale price.", "minus-circle", "success",
         price, {"value"}},
        {kind::FixedPrice, "Fixed Price", "Sell the product at a new fixed price.", "tag", "warn", price, {"value"}},
        {kind::TieredDiscount, "Tiered Discount", "A bigger discount as the quantity grows.", "chart-bar", "info",
         price, {"tiers", "max_discount"}},
        {kind::BuyXGetY, "Buy X Get Y", "Buy a quantity, get more of the same free or discounted.", "gift",
         "contrast", cart, {"buy_quantity", "get_quantity", "reward_type", "reward_value"}},
        {kind::BuyProductGetProduct, "Buy Product Get Product",
         "Buy a product, get a different product free or discounted.", "arrows-swap", "contrast", cart,
         {"buy_quantity", "get_product_id", "get_quantity", "reward_type", "reward_value"}},
        {kind::BundlePrice, "Bundle Price", "Sell a set of products together for one price.", "box", "secondary",
         cart, {"bundle_price"}},
        {kind::MixAndMatch, "Mix and Match", "Pick any items from a group for a set price.", "grid", "secondary", cart,
         {"buy_quantity", "bundle_price"}},
        {kind::SpendXGetDiscount, "Spend X Get Discount", "Spend a minimum amount to unlock a discount.", "wallet",
         "danger", cart, {"min_amount", "discount_kind", "value", "max_discount"}},
        {kind::Coupon, "Coupon", "A code the customer enters at checkout for a discount.", "ticket", "danger", cart,
         {"coupon_code", "discount_kind", "value", "max_discount", "min_amount"}},
    };
}


} // namespace

const QList<OfferTypeInfo> &offerTypeInfos()
{
    // Built on the first call and kept until the program ends, so the references and the entry
    // pointers from offerTypeInfo stay valid for callers.
    static const QList<OfferTypeInfo> infos = buildInfos();
    return infos;
}

const OfferTypeInfo *offerTypeInfo(const QString &type)
{
    const QString normal = normalizeOfferType(type);
    for (const OfferTypeInfo &info : offerTypeInfos()) {
        if (info.type == normal)
            return &info;
    }
    return nullptr;
}

// Exact, case-sensitive matches; a current name passes through, so applying it twice changes
// nothing.
QString normalizeOfferType(const QString &type)
{
    if (type == QLatin1String("percentage"))
        return QString::fromLatin1(kind::PercentageDiscount);
    if (type == QLatin1String("amount"))
        return QString::fromLatin1(kind::FixedDiscount);
    if (type == QLatin1String("fixed"))
        return QString::fromLatin1(kind::FixedPrice);
    return type;
}

bool isPriceOffer(const QString &type)
{
    // An unknown type has no entry, so the answer is false rather than an error.
    const OfferTypeInfo *info = offerTypeInfo(type);
    return info && info->level == OfferLevel::Price;
}

bool isTieredOffer(const QString &type)
{
    return normalizeOfferType(type) == QLatin1String(kind::TieredDiscount);
}

bool kindHasField(const QString &type, const QString &field)
{
    const OfferTypeInfo *info = offerTypeInfo(type);
    return info && info->fields.contains(field);
}

QString offerLabel(const CheckedMap &offer, const std::function<QString(const QString &)> &translate)
{
    const QString type = offer.value("offer_type").toString();
    const OfferTypeInfo *info = offerTypeInfo(type);
    const QString label = translate(info ? info->label : QStringLiteral("Percentage Discount"));
    if (normalizeOfferType(type) != QLatin1String(kind::Coupon))
        return label;
    // A code of blanks only is trimmed to nothing, so the label stands without a dangling dash.
    const QString code = offer.value("coupon_code").toString().trimmed();
    return code.isEmpty() ? label : label + QStringLiteral(" - ") + code;
}

QString offerValueText(const QVariantMap &offer, const MoneyFormatter &money)
{
    const QString type = normalizeOfferType(offer.value("offer_type").toString());
    const double v = num::fromValue(offer.value("value"));
    // Shared by the percentage, fixed and conditional kinds: v = 20 gives "20%", while v = 5 gives
    // "- " followed by the formatted money.
    const auto percentOrMoney = [&](bool percent) {
        return percent ? num::shortest(v) + QLatin1Char('%') : QStringLiteral("- ") + money(v);
    };
    if (type == QLatin1String(kind::PercentageDiscount))
        return percentOrMoney(true);
    if (type == QLatin1String(kind::FixedDiscount))
        return percentOrMoney(false);
    if (type == QLatin1String(kind::FixedPrice))
        return money(v);
    // Each tier has its own discount, so no single figure can stand for the offer.
    if (type == QLatin1String(kind::TieredDiscount))
        return QStringLiteral("—");
    if (type == QLatin1String(kind::BuyXGetY) || type == QLatin1String(kind::BuyProductGetProduct))
        return num::shortest(num::fromValue(offer.value("buy_quantity"))) + QStringLiteral(" → ") +
               num::shortest(num::fromValue(offer.value("get_quantity")));
    if (type == QLatin1String(kind::BundlePrice))
        return money(num::fromValue(offer.value("bundle_price")));
    if (type == QLatin1String(kind::MixAndMatch))
        return num::shortest(num::fromValue(offer.value("buy_quantity"))) + QStringLiteral(" = ") +
               money(num::fromValue(offer.value("bundle_price")));
    // discount_kind decides how value is read; a missing kind, or one other than percentage, is
    // shown as money.
    if (type == QLatin1String(kind::SpendXGetDiscount) || type == QLatin1String(kind::Coupon))
        return percentOrMoney(offer.value("discount_kind").toString() == QLatin1String("percentage"));
    // Reached for a type outside the ten kinds: the bare number, with no unit claimed.
    return num::shortest(v);
}

QString lineNameWithOffer(const QString &name, const QString &offerName, bool show)
{
    if (show && !offerName.isEmpty())
        return name + QStringLiteral(" - ") + offerName;
    return name;
}

} // namespace offers
