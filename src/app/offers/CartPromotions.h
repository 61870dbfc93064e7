#pragma once

#include "app/offers/CartOffer.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

// The offer engine: applies the cart-level offers and an entered coupon to a cart after the
// price offers have been set on its lines. Pure: it reads copies of the lines and returns
// what the cart books (line discounts for the two "buy" kinds, promotions on the sale) and
// what the cashier could add to earn more (hints).
namespace offers {

// What the engine reads of one cart line. The cart fills one per line, in cart order.
struct CartLineInput
{
    qint64 productId = 0;
    qint64 productUnitId = 0;  // 0: sold in the product's own unit (a base line)
    double quantity = 0;
    double unitPrice = 0;      // modifier charges included
    double discount = 0;       // the cashier's line discount
    double offerDiscount = 0;  // the price-offer discount set in this recompute
    QString productName;

    bool isBaseLine() const { return productUnitId <= 0; }
    // quantity x unit price - discount
    double amount() const { return quantity * unitPrice - discount; }
    // amount - offer discount
    double net() const { return amount() - offerDiscount; }
};

struct LineDiscount
{
    int index = 0; // the line's position in the cart
    qint64 offerId = 0;
    QString offerName;
    double discount = 0;
};

struct AppliedPromotion
{
    qint64 offerId = 0;
    QString offerType; // as stored
    QString name;
    double discount = 0;
};

// A suggestion for the cashier. Kinds: "buy_x_get_y", "buy_product_get_product_add",
// "buy_product_get_product", "bundle", "mix", "spend"; `params` hold the numbers and names
// the till's text needs (need, get, product_name, reward_name, buy_name, missing, price,
// remaining, percent, value).
struct CartHint
{
    qint64 offerId = 0;
    QString kind;
    qint64 productId = 0; // 0: the hint is about the cart, not one product
    QVariantMap params;
};

struct CartPromotionResult
{
    QList<LineDiscount> lineDiscounts;
    QList<AppliedPromotion> appliedPromotions;
    QList<CartHint> hints;
};

// `excludedProducts`: products that already received a price-offer discount in this
// recompute; they take part in no cart offer.
CartPromotionResult applyCartPromotions(const QList<CartLineInput> &lines, const QList<CartOffer> &offers,
                                        const QString &couponCode, const QSet<qint64> &excludedProducts);

// The hints for the cart with the products of `taken` already used up by an offer.
QList<CartHint> cartPromotionHints(const QList<CartLineInput> &lines, const QList<CartOffer> &offers,
                                   const QSet<qint64> &taken);

// The first coupon offer whose code matches `code`, both trimmed and lower-cased; nullptr for
// an empty code or no match.
const CartOffer *findCouponOffer(const QList<CartOffer> &offers, const QString &code);

// Coupon codes are compared in this form everywhere.
QString normalizeCouponCode(const QString &code);

} // namespace offers
