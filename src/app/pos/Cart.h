#pragma once

#include "app/offers/CartOffer.h"
#include "app/offers/CartPromotions.h"
#include "app/pos/CartLine.h"
#include "app/pos/CartSettings.h"
#include "app/pos/CustomerPricing.h"
#include "app/pos/PosHeader.h"
#include "app/pos/SaleProduct.h"
#include "app/pos/SaleUnitOption.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Lines a customer price put below their stock cost, waiting for the cashier.
struct BelowCostAlert
{
    QList<qint64> serials;
    double totalCost = 0;
};

// One line a newly added item put below its stock cost.
struct BelowCostNotice
{
    qint64 serial = 0;
    QString productName;
    double totalCost = 0;
};

// The sale the cashier is ringing up: its lines, header, offers and customer pricing, and
// every total the till shows and checkout stores. Totals are computed from the state each
// time they are read. Products and unit options are records as the look-ups read them.
class Cart
{
public:
    static constexpr double MIN_FRACTION_QUANTITY = 0.001;

    explicit Cart(CartSettings settings = {});

    const CartSettings &settings() const { return m_settings; }
    void setSettings(CartSettings settings) { m_settings = std::move(settings); }

    const QList<CartLine> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    int indexOfSerial(qint64 serial) const;
    PosHeader &pos() { return m_pos; }
    const PosHeader &pos() const { return m_pos; }

    const QList<offers::CartOffer> &cartOffers() const { return m_cartOffers; }
    void setCartOffers(QList<offers::CartOffer> offers);
    // The cart offers valid now in the active branch, then a recompute.
    void loadCartOffers();
    const QVariant &couponCode() const { return m_couponCode; }
    const QList<offers::AppliedPromotion> &appliedPromotions() const { return m_promotions; }
    const QList<offers::CartHint> &cartHints() const { return m_hints; }

    // --- totals ---------------------------------------------------------------------------
    double subtotal() const;
    double discountAmount() const;
    double promotionDiscount() const;
    // What each applied promotion took, in their order: each takes its discount from what
    // the cart discount left of the subtotal until nothing is left; sums to promotionDiscount.
    QList<double> promotionTakes() const;
    double goodsDue() const;
    double installmentInterest() const;
    double installmentDownPayment() const;
    double installmentScheduled() const;
    double totalDue() const;
    double dueNow() const;
    double taxRaw() const;
    double tax() const;
    double netSubtotal() const;
    // Empty, "unknown" or "not_applicable".
    QString couponError() const;

    // --- line helpers ---------------------------------------------------------------------
    std::optional<installment::Amounts> lineInstallmentAmounts(const CartLine &line) const;
    double lineTotal(const CartLine &line) const;
    double usedBaseQuantity(qint64 productId, int skipIndex = -1) const;
    static double maxUnits(double stockBase, double factor, bool fractional);
    static double roundQuantity(double quantity);

    // --- actions --------------------------------------------------------------------------
    bool addToCart(const SaleProduct &product, const std::optional<SaleUnitOption> &unitOption = std::nullopt);
    bool addScaleItem(const SaleProduct &product, double quantity, std::optional<double> unitPrice);
    void updateCartQuantity(int index, const QVariant &quantity);
    void updateCartDiscount(int index, const QVariant &amount);
    void updateCartUnitPrice(int index, const QVariant &price);
    void updateCartStockCost(int index, const QVariant &cost);
    void updateCartTax(int index, const QVariant &taxRateId, const QVariant &rate);
    void updateCartModifiers(int index, const QList<CartModifier> &modifiers);
    void updateCartInstallmentPlan(int index, const std::optional<installment::PlanSnapshot> &plan);
    void updateCartUnit(int index, const SaleUnitOption &option);
    void removeCartItem(int index);
    void decrementAt(int index);
    void removeOne(qint64 productId, qint64 productUnitId);
    void removeOneByProduct(qint64 productId);
    void applyCoupon(const QString &code);
    void clearCoupon();
    void recomputeCartOffers();
    // Empties the cart, the coupon, promotions, hints, header and pricing; keeps cartOffers.
    void resetCart();
    // A held sale comes back: its lines and header, no coupon; then a recompute.
    void restore(const QList<CartLine> &lines, const PosHeader &header);

    // --- customer pricing -----------------------------------------------------------------
    const CustomerPricing &customerPricing() const { return m_pricing; }
    // A price load takes a ticket when it starts; only the latest ticket's result is applied
    // (then the cart is repriced). Returns whether it was applied.
    int beginPricingLoad() { return ++m_pricingTicket; }
    bool finishPricingLoad(int ticket, const CustomerPricing &pricing);
    std::optional<double> customerPriceFor(qint64 productId, qint64 productUnitId) const;
    // The unit's wholesale price when the customer buys wholesale.
    std::optional<double> wholesalePriceFor(std::optional<double> wholesalePrice) const;
    std::optional<double> listPriceFor(const CartLine &line) const;
    bool isCustomerPrice(const CartLine &line) const;
    bool isWholesalePrice(const CartLine &line) const;
    ChosenPrice choosePrice(qint64 productId, qint64 productUnitId, double listPrice,
                            std::optional<double> wholesalePrice) const;
    void repriceCartForCustomer();
    bool lineSellsBelowCost(const CartLine &line) const;
    const QList<BelowCostAlert> &belowCostAlerts() const { return m_alerts; }
    // The waiting notices, handed over once.
    QList<BelowCostNotice> takeBelowCostNotices();
    // keep false: the alert's lines go back to the product price.
    void resolveBelowCostAlert(int alertIndex, bool keep);

private:
    CartLine *lineAt(int index);
    void costCustomerPricedLines(const QList<qint64> &serials);
    void costAddedLine(qint64 serial);
    void costNewLine(qint64 serial);
    double step(const CartLine &line) const;
    qint64 nextSerial() { return ++m_lastSerial; }

    CartSettings m_settings;
    QList<CartLine> m_lines;
    PosHeader m_pos = PosHeader::defaults();
    QList<offers::CartOffer> m_cartOffers;
    QVariant m_couponCode;
    QList<offers::AppliedPromotion> m_promotions;
    QList<offers::CartHint> m_hints;
    CustomerPricing m_pricing;
    int m_pricingTicket = 0;
    QList<BelowCostAlert> m_alerts;
    QList<BelowCostNotice> m_notices;
    qint64 m_lastSerial = 0;
};
