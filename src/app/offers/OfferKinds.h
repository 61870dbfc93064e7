#pragma once

#include "host/sql/CheckedMap.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The ten kinds of offer as stored in `offers.offer_type` and `sale_offers.offer_type`.
// Four change a product's unit price (price offers); six act on the cart as a whole.
namespace offers {

namespace kind {
inline constexpr const char *PercentageDiscount = "percentage_discount";
inline constexpr const char *FixedDiscount = "fixed_discount";
inline constexpr const char *FixedPrice = "fixed_price";
inline constexpr const char *TieredDiscount = "tiered_discount";
inline constexpr const char *BuyXGetY = "buy_x_get_y";
inline constexpr const char *BuyProductGetProduct = "buy_product_get_product";
inline constexpr const char *BundlePrice = "bundle_price";
inline constexpr const char *MixAndMatch = "mix_and_match";
inline constexpr const char *SpendXGetDiscount = "spend_x_get_discount";
inline constexpr const char *Coupon = "coupon";
} // namespace kind

enum class OfferLevel { Price, Cart };

// One entry of the catalogue: what the offer form and the list show for a kind.
struct OfferTypeInfo
{
    QString type;
    QString label;       // message key
    QString description; // message key
    QString icon;        // icon name of the offers screens
    QString severity;    // tag colour: info, success, warn, contrast, secondary, danger
    OfferLevel level;
    QStringList fields;  // form fields of the kind, in form order
};

// Every kind, in catalogue order.
const QList<OfferTypeInfo> &offerTypeInfos();
// The entry of `type` (old names read as their current kind), or nullptr for an unknown type.
const OfferTypeInfo *offerTypeInfo(const QString &type);

// "percentage" -> "percentage_discount", "amount" -> "fixed_discount", "fixed" -> "fixed_price";
// anything else unchanged.
QString normalizeOfferType(const QString &type);
bool isPriceOffer(const QString &type);
bool isTieredOffer(const QString &type);
// Whether the catalogue lists `field` for the kind.
bool kindHasField(const QString &type, const QString &field);

// The translated label ("Percentage Discount" for an unknown type); a coupon with a code reads
// "Coupon - CODE". `offer` holds `offer_type` and, for a coupon, `coupon_code`.
QString offerLabel(const CheckedMap &offer, const std::function<QString(const QString &)> &translate);

using MoneyFormatter = std::function<QString(double)>;
// The short text of an offer's value: "20%", "- 5.00", "2 → 1", "3 = 20.00" ...
QString offerValueText(const QVariantMap &offer, const MoneyFormatter &money);

// "Name - Offer" when `show` is on and there is an offer name, else the name.
QString lineNameWithOffer(const QString &name, const QString &offerName, bool show);

} // namespace offers
