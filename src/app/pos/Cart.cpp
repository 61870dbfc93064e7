/*
 * Keeps the lines of the sale being rung up and derives every money total from them on demand.
 * Most actions change a line and then call recomputeCartOffers, which rewrites the offer fields on
 * the lines and replaces the promotions and hints that the totals and couponError read. Adding or
 * repricing a line can then ask the settings for its stock cost, which queues an alert or a notice
 * when the line sells below it. Callers address lines by index, while costing and alerts use the
 * serial, because an index shifts when a line is removed.
 */
#include "app/pos/Cart.h"

#include "app/core/Numbers.h"
#include "app/offers/ActiveCartOffers.h"
#include "app/pos/RowText.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

double number(const QVariant &value, double fallback = 0)
{
    return num::fromValue(value, fallback);
}

// Tells a missing or unreadable value apart from a real 0, which number() with its fallback can't
// do. The text "2.5" gives 2.5; a null, "abc", NaN or an infinity gives nullopt, and each caller
// decides what that means.
std::optional<double> finite(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok && std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
}

} // namespace

Cart::Cart(CartSettings settings)
    : m_settings(std::move(settings))
{
}

int Cart::indexOfSerial(qint64 serial) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].serial == serial)
            return i;
    return -1;
}

// The pointer goes into m_lines, so don't keep it across an append or removal. Index -1 gives
// nullptr, which lets the result of indexOfSerial be passed straight in.
CartLine *Cart::lineAt(int index)
{
    return index >= 0 && index < m_lines.size() ? &m_lines[index] : nullptr;
}

void Cart::setCartOffers(QList<offers::CartOffer> offers)
{
    m_cartOffers = std::move(offers);
    recomputeCartOffers();
}

void Cart::loadCartOffers()
{
    setCartOffers(offers::loadActiveCartOffers());
}

// --- totals -------------------------------------------------------------------------------

double Cart::subtotal() const
{
    double sum = 0;
    for (const CartLine &line : m_lines)
        sum += line.goodsTotal();
    return sum;
}

// "percent" takes a share of the subtotal; any other type is a fixed amount. With a subtotal of
// 80, 150 percent is clamped to 100 and gives 80, a fixed 100 also gives 80, and a negative value
// gives 0.
double Cart::discountAmount() const
{
    double d = number(m_pos.discount, 0);
    // Keeps NaN out of the totals. An infinite value counts as no discount instead of being
    // clamped to the largest one.
    if (!std::isfinite(d))
        d = 0;
    if (m_pos.discountType == QLatin1String("percent"))
        return subtotal() * std::clamp(d, 0.0, 100.0) / 100;
    // An amount above the subtotal would make the sale negative.
    return std::min(std::max(d, 0.0), std::max(0.0, subtotal()));
}

// The cart discount comes first and promotions share what is left. With a subtotal of 100, a
// discount of 30 and promotions of 50 and 40, the sum of 90 is capped at 70.
double Cart::promotionDiscount() const
{
    double sum = 0;
    for (const offers::AppliedPromotion &promotion : m_promotions)
        sum += promotion.discount;
    return std::min(sum, std::max(0.0, subtotal() - discountAmount()));
}

QList<double> Cart::promotionTakes() const
{
    QList<double> takes;
    takes.reserve(m_promotions.size());
    double left = std::max(0.0, subtotal() - discountAmount());
    for (const offers::AppliedPromotion &promotion : m_promotions) {
        // For promotions of 50 and 40 with 70 left, the takes are 50 and 20. A take is at most
        // left, so left can't drop below 0 and the clamp bounds stay in order.
        const double take = std::clamp(promotion.discount, 0.0, left);
        takes.append(take);
        left -= take;
    }
    return takes;
}

// What the goods cost after both discounts, without installment interest. tax() relies on the
// interest being absent here.
double Cart::goodsDue() const
{
    return subtotal() - discountAmount() - promotionDiscount();
}

double Cart::installmentInterest() const
{
    double sum = 0;
    for (const CartLine &line : m_lines)
        if (const auto amounts = lineInstallmentAmounts(line))
            sum += amounts->interestAmount;
    return sum;
}

double Cart::installmentDownPayment() const
{
    double sum = 0;
    for (const CartLine &line : m_lines)
        if (const auto amounts = lineInstallmentAmounts(line))
            sum += amounts->downPayment;
    return sum;
}

// Sums the part that installment plans put off to later; dueNow takes it off the total.
double Cart::installmentScheduled() const
{
    double sum = 0;
    for (const CartLine &line : m_lines)
        if (const auto amounts = lineInstallmentAmounts(line))
            sum += amounts->payable;
    return sum;
}

double Cart::totalDue() const
{
    return goodsDue() + installmentInterest();
}

// Goods due of 100 with interest of 10 and 80 scheduled leaves 30 to pay now. Plans are worked out
// on the line's goods total, before the cart discount and promotions, so the scheduled sum can
// exceed the total; the floor of 0 covers that.
double Cart::dueNow() const
{
    return std::max(0.0, totalDue() - installmentScheduled());
}

// Prices include tax, so it is taken out of the goods total, not added: 120 at a rate of 20 gives
// 120 - 120 / 1.2 = 20. Cart discount and promotions are not yet counted.
double Cart::taxRaw() const
{
    double sum = 0;
    for (const CartLine &line : m_lines) {
        if (line.taxRate <= 0)
            continue;
        const double g = line.goodsTotal();
        sum += g - g / (1 + line.taxRate / 100);
    }
    return sum;
}

// Spreads the cart discount and promotions evenly over the taxed and untaxed lines by scaling the
// raw tax. Raw tax of 20 on a subtotal of 120 with 90 due becomes 15. A subtotal of 0 returns
// early and avoids the division.
double Cart::tax() const
{
    const double sub = subtotal();
    return sub <= 0 ? 0.0 : taxRaw() * goodsDue() / sub;
}

// Installment interest stays in this figure, because totalDue includes it and tax() does not tax
// it.
double Cart::netSubtotal() const
{
    return totalDue() - tax();
}

// Judges the stored code against the loaded offers and the promotions of the last recompute, so
// the answer is current only after recomputeCartOffers has run. A known coupon whose offer is not
// among the applied promotions is "not_applicable".
QString Cart::couponError() const
{
    if (m_couponCode.isNull())
        return {};
    const offers::CartOffer *coupon = offers::findCouponOffer(m_cartOffers, m_couponCode.toString());
    if (!coupon)
        return QStringLiteral("unknown");
    for (const offers::AppliedPromotion &promotion : m_promotions)
        if (promotion.offerId == coupon->id)
            return {};
    return QStringLiteral("not_applicable");
}

// --- line helpers -------------------------------------------------------------------------

std::optional<installment::Amounts> Cart::lineInstallmentAmounts(const CartLine &line) const
{
    if (!line.installmentPlan)
        return std::nullopt;
    // Amounts are worked out again on each call from the line's current goods total, so a change
    // of quantity or price needs no update of the plan. Rounding follows the till's settings.
    return installment::installmentAmounts(*line.installmentPlan, line.goodsTotal(),
                                           [this](double value) { return m_settings.roundMoney(value); });
}

double Cart::lineTotal(const CartLine &line) const
{
    const auto amounts = lineInstallmentAmounts(line);
    return line.goodsTotal() + (amounts ? amounts->interestAmount : 0.0);
}

// Adds up all lines of the product in base units, whatever unit each is sold in. Pass a line's own
// index as skipIndex to learn what the other lines use; the default of -1 skips none.
double Cart::usedBaseQuantity(qint64 productId, int skipIndex) const
{
    double used = 0;
    for (int i = 0; i < m_lines.size(); ++i)
        if (i != skipIndex && m_lines[i].productId == productId)
            used += m_lines[i].baseQuantity();
    return used;
}

// How many units of the given factor the stock covers, rounded down. Stock 30 at factor 12 gives 2
// whole units, or 2.5 when fractions are allowed, cut to four decimals. The tiny addend stops a
// quotient that lands just under a step from losing a ten-thousandth. A factor of 0 counts as 1.
double Cart::maxUnits(double stockBase, double factor, bool fractional)
{
    const double s = std::max(0.0, stockBase) / (factor == 0 ? 1 : factor);
    return fractional ? std::floor(s * 10000 + 0.000001) / 10000 : std::floor(s);
}

double Cart::roundQuantity(double quantity)
{
    // Four decimals, the same precision as maxUnits, so repeated fraction steps don't build up
    // floating-point error.
    return num::roundHalfUp(quantity, 4);
}

double Cart::step(const CartLine &line) const
{
    return line.unitIsFraction ? m_settings.fractionStep : 1.0;
}

// --- actions ------------------------------------------------------------------------------

namespace {

// Ids of 0 or below become an invalid QVariant, which CartLine::toJson writes as null.
QVariant idOrNull(qint64 id)
{
    return id > 0 ? QVariant(id) : QVariant();
}

// What a new line takes from its product whatever its unit and price.
CartLine lineOf(const SaleProduct &product)
{
    CartLine line;
    line.productId = product.id;
    line.parentId = idOrNull(product.parentId);
    line.productName = product.name;
    line.productType = product.productType;
    line.unitShortName = RowText::first({product.unitShortName, product.unitName});
    line.image = product.image.isEmpty() ? QVariant() : QVariant(product.image);
    line.allowStock = product.allowStock;
    line.stockQuantity = product.stockQuantity;
    line.unitIsFraction = product.unitIsFraction;
    line.taxRateId = idOrNull(product.taxRateId);
    line.taxRate = product.taxRate;
    return line;
}

} // namespace

// Adds one step of the product, either to a matching line or as a new one. Returns false, with the
// cart unchanged, when stock does not cover the step.
bool Cart::addToCart(const SaleProduct &product, const std::optional<SaleUnitOption> &unitOption)
{
    // No option and the base option mean the same thing: unit id 0, factor 1 and the product's own
    // prices. Without this, one unit could end up on two lines.
    const bool base = !unitOption || unitOption->isBase();
    const qint64 productId = product.id;
    const qint64 unitId = base ? 0 : unitOption->productUnitId;
    const double factor = base || unitOption->unitFactor == 0 ? 1.0 : unitOption->unitFactor;
    const bool fractional = unitOption ? unitOption->unitIsFraction : product.unitIsFraction;
    const double toAdd = fractional ? m_settings.fractionStep : 1.0;
    const double listPrice = base ? product.salePrice : unitOption->unitPrice;
    const std::optional<double> wholesale = base ? product.wholesalePrice : unitOption->wholesalePrice;

    // Compared in base units over all lines of the product. With stock 30, 24 already used and a
    // pack of 12, 36 is over 30 and the add is refused. The small tolerance lets fractions that
    // add up to exactly the stock through despite rounding error.
    if (product.allowStock && usedBaseQuantity(productId) + factor * toAdd > product.stockQuantity + 0.000000001)
        return false;

    for (CartLine &line : m_lines) {
        // A line with modifiers isn't merged into, since a plain item would take on its modifiers
        // and price. A merged item takes the price the line already has, even one set by hand.
        if (line.productId == productId && line.productUnitId == unitId && line.modifiers.isEmpty()) {
            line.quantity = roundQuantity(line.quantity + toAdd);
            const qint64 serial = line.serial;
            recomputeCartOffers();
            // A line that grows is costed through costAddedLine even at a customer price, so it
            // can raise a notice but not an alert.
            costAddedLine(serial);
            return true;
        }
    }

    const ChosenPrice chosen = choosePrice(productId, unitId, listPrice, wholesale);
    CartLine line = lineOf(product);
    line.serial = nextSerial();
    line.productUnitId = unitId;
    line.unitFactor = factor;
    if (!base)
        line.unitShortName = unitOption->unitName;
    line.quantity = toAdd;
    line.unitIsFraction = fractional;
    line.unitPrice = chosen.price;
    // The list price is kept beside the chosen one so that repricing, or a rejected below-cost
    // alert, can go back to it.
    line.defaultUnitPrice = listPrice;
    line.customerPrice = chosen.customerPrice;
    line.wholesaleUnitPrice = wholesale;
    line.wholesalePrice = chosen.wholesalePrice;
    // Price offers apply to the base unit only; recomputeCartOffers skips other units as well.
    if (base)
        line.offerCtx = product.offerSnapshot();
    // The line has to be in m_lines first: the recompute walks that list and costNewLine finds the
    // line there by serial.
    m_lines.append(line);
    recomputeCartOffers();
    costNewLine(line.serial);
    return true;
}

// Each weighed item gets its own line and is not merged with an earlier one of the same product. A
// passed price is used as it is; without one the usual price choice applies.
bool Cart::addScaleItem(const SaleProduct &product, double quantity, std::optional<double> unitPrice)
{
    // Written as a negated comparison so that NaN is refused along with 0 and negative quantities.
    if (!(quantity > 0))
        return false;
    if (product.allowStock && usedBaseQuantity(product.id) + quantity > product.stockQuantity)
        return false;

    CartLine line = lineOf(product);
    line.serial = nextSerial();
    line.quantity = quantity;
    if (unitPrice) {
        // List price, wholesale price and offer snapshot stay unset here. Repricing then has no
        // list price to match the line against, no price offer applies, and resolveBelowCostAlert
        // skips it.
        line.unitPrice = *unitPrice;
    } else {
        const ChosenPrice chosen = choosePrice(product.id, 0, product.salePrice, product.wholesalePrice);
        line.unitPrice = chosen.price;
        line.customerPrice = chosen.customerPrice;
        line.wholesalePrice = chosen.wholesalePrice;
        line.defaultUnitPrice = product.salePrice;
        line.wholesaleUnitPrice = product.wholesalePrice;
        line.offerCtx = product.offerSnapshot();
    }
    m_lines.append(line);
    recomputeCartOffers();
    costNewLine(line.serial);
    return true;
}

// A missing, unreadable, zero or negative quantity is ignored and the old one stays; this method
// does not remove lines.
void Cart::updateCartQuantity(int index, const QVariant &quantity)
{
    CartLine *line = lineAt(index);
    const std::optional<double> q = finite(quantity);
    if (!line || !q || !(*q > 0))
        return;
    if (line->allowStock) {
        // The line's own quantity is left out, since it is about to be replaced. With stock 10 and
        // 4 used by another line, asking for 8 whole base units gives 6.
        const double left = std::max(0.0, line->stockQuantity - usedBaseQuantity(line->productId, index));
        line->quantity = std::min(*q, maxUnits(left, line->unitFactor, line->unitIsFraction));
    } else {
        line->quantity = *q;
    }
    recomputeCartOffers();
}

void Cart::updateCartDiscount(int index, const QVariant &amount)
{
    CartLine *line = lineAt(index);
    if (!line)
        return;
    const std::optional<double> d = finite(amount);
    // Unlike the quantity, an unreadable or negative amount is not ignored: it clears the
    // discount.
    line->discount = d && *d >= 0 ? *d : 0.0;
    recomputeCartOffers();
}

void Cart::updateCartUnitPrice(int index, const QVariant &price)
{
    CartLine *line = lineAt(index);
    if (!line)
        return;
    const std::optional<double> p = finite(price);
    line->unitPrice = p && *p >= 0 ? *p : 0.0;
    // The flags are worked out again from the typed price, so typing exactly the customer's last
    // price marks the line as customer-priced. That flag wins over wholesale, and the two are not
    // set together.
    line->customerPrice = isCustomerPrice(*line);
    line->wholesalePrice = !line->customerPrice && isWholesalePrice(*line);
    recomputeCartOffers();
}

void Cart::updateCartStockCost(int index, const QVariant &cost)
{
    if (CartLine *line = lineAt(index))
        line->stockUnitCost = finite(cost);
}

void Cart::updateCartTax(int index, const QVariant &taxRateId, const QVariant &rate)
{
    // Offers don't depend on tax, so nothing is recomputed; taxRaw reads the new rate on its next
    // call.
    if (CartLine *line = lineAt(index)) {
        line->taxRateId = taxRateId.isValid() && !taxRateId.isNull() ? taxRateId : QVariant();
        line->taxRate = number(rate);
    }
}

void Cart::updateCartModifiers(int index, const QList<CartModifier> &modifiers)
{
    CartLine *line = lineAt(index);
    if (!line)
        return;
    // unitPrice is not touched. Other methods read it as including modifiersTotal, so set the
    // modifiers before calling updateCartUnitPrice, which compares against the new total.
    line->modifiers = modifiers;
    recomputeCartOffers();
}

void Cart::updateCartInstallmentPlan(int index, const std::optional<installment::PlanSnapshot> &plan)
{
    if (CartLine *line = lineAt(index))
        line->installmentPlan = plan;
}

void Cart::updateCartUnit(int index, const SaleUnitOption &option)
{
    CartLine *line = lineAt(index);
    if (!line)
        return;
    // Must be set before choosePrice runs, because the customer's last price is looked up per
    // unit. Negative ids become 0, the base unit.
    line->productUnitId = std::max<qint64>(0, option.productUnitId);
    line->unitFactor = option.unitFactor == 0 ? 1.0 : option.unitFactor;
    if (!option.unitName.isEmpty())
        line->unitShortName = option.unitName;
    line->unitIsFraction = option.unitIsFraction;
    const double listPrice = option.listPrice();
    line->wholesaleUnitPrice = option.wholesalePrice;
    const ChosenPrice chosen = choosePrice(line->productId, line->productUnitId, listPrice, line->wholesaleUnitPrice);
    line->unitPrice = chosen.price;
    line->customerPrice = chosen.customerPrice;
    line->wholesalePrice = chosen.wholesalePrice;
    line->defaultUnitPrice = listPrice;
    // A bigger unit may no longer fit the stock: 5 singles turned into packs of 12 with 30 left
    // become 2. The cap doesn't go below 1, or MIN_FRACTION_QUANTITY for fractions, so it can't
    // bring the line down to 0.
    if (line->allowStock) {
        const double left = std::max(0.0, line->stockQuantity - usedBaseQuantity(line->productId, index));
        const double smallest = line->unitIsFraction ? MIN_FRACTION_QUANTITY : 1.0;
        const double current = line->quantity == 0 ? 1.0 : line->quantity;
        line->quantity = std::min(current, std::max(maxUnits(left, line->unitFactor, line->unitIsFraction), smallest));
    }
    recomputeCartOffers();
}

void Cart::removeCartItem(int index)
{
    if (!lineAt(index))
        return;
    m_lines.removeAt(index);
    recomputeCartOffers();
}

void Cart::decrementAt(int index)
{
    CartLine *line = lineAt(index);
    if (!line)
        return;
    // Rounding turns a tiny remainder of repeated fraction steps into 0, so the next check removes
    // the line instead of leaving an almost empty one.
    line->quantity = roundQuantity(line->quantity - step(*line));
    // line points at nothing valid after the removal and must not be used below this.
    if (line->quantity <= 0)
        m_lines.removeAt(index);
    recomputeCartOffers();
}

void Cart::removeOne(qint64 productId, qint64 productUnitId)
{
    // Takes from the first line with this product and unit, and stops there because decrementAt
    // may have removed it.
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].productId == productId && m_lines[i].productUnitId == std::max<qint64>(0, productUnitId)) {
            decrementAt(i);
            return;
        }
}

void Cart::removeOneByProduct(qint64 productId)
{
    // Searches from the end, so the line added last gives way first, whatever its unit.
    for (int i = int(m_lines.size()) - 1; i >= 0; --i)
        if (m_lines[i].productId == productId) {
            decrementAt(i);
            return;
        }
}

// The code is stored even if no offer knows it, so that couponError can report it. Blank input
// clears the coupon.
void Cart::applyCoupon(const QString &code)
{
    const QString trimmed = code.trimmed();
    m_couponCode = trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
    recomputeCartOffers();
}

void Cart::clearCoupon()
{
    m_couponCode = QVariant();
    recomputeCartOffers();
}

// Rebuilds all offer results in two passes: price offers on each line, then cart promotions over
// the whole cart. It must run after a change to quantity, price, line discount, coupon or offers,
// or the stored promotions go stale.
void Cart::recomputeCartOffers()
{
    QSet<qint64> withPriceOffer;
    QList<offers::CartLineInput> inputs;
    inputs.reserve(m_lines.size());
    for (CartLine &line : m_lines) {
        // Starting from 0 matters because promotions are added with += further down; without it,
        // each recompute would pile onto the last.
        line.offerDiscount = 0;
        line.offerId = 0;
        line.offerName.clear();
        const double q = line.quantity;
        if (line.isBaseUnit() && line.offerCtx && offers::offerApplies(*line.offerCtx, q)) {
            const double p0 = line.offerCtx->basePrice;
            const double p1 = offers::offerUnitPrice(p0, *line.offerCtx, q);
            // The saving can't exceed what the line's own discount left. From 10 to 8 for 3 units
            // saves 6, but at a unit price of 10 with a discount of 25 only 5 is left, so 5 is
            // taken.
            const double d = std::min(std::max(0.0, p0 - p1) * q, std::max(0.0, q * line.unitPrice - line.discount));
            if (d > 0) {
                line.offerDiscount = d;
                line.offerId = line.offerCtx->offerId;
                line.offerName = line.offerCtx->offerName;
                withPriceOffer.insert(line.productId);
            }
        }
        // Every line gets an input, even without an offer, so that positions in inputs match those
        // in m_lines; the line discounts below come back by index.
        inputs.append({line.productId, line.productUnitId, q, line.unitPrice, line.discount, line.offerDiscount,
                       line.productName});
    }
    const offers::CartPromotionResult result =
        offers::applyCartPromotions(inputs, m_cartOffers, m_couponCode.toString(), withPriceOffer);
    for (const offers::LineDiscount &discount : result.lineDiscounts) {
        CartLine *line = lineAt(discount.index);
        if (!line)
            continue;
        // Amounts from a price offer and a promotion add up, but the line can name one offer only,
        // so the promotion's id and name replace the earlier ones.
        line->offerDiscount += discount.discount;
        if (discount.offerId > 0) {
            line->offerId = discount.offerId;
            line->offerName = discount.offerName;
        }
    }
    m_promotions = result.appliedPromotions;
    m_hints = result.hints;
}

void Cart::resetCart()
{
    // m_lastSerial is not reset, so a serial from the finished sale can't match a line of the next
    // one.
    m_lines.clear();
    m_couponCode = QVariant();
    m_promotions.clear();
    m_hints.clear();
    m_pos = PosHeader::defaults();
    m_pricing = {};
    ++m_pricingTicket; // a load still under way belongs to the old sale
    m_alerts.clear();
    m_notices.clear();
}

void Cart::restore(const QList<CartLine> &lines, const PosHeader &header)
{
    m_lines = lines;
    // Stored serials could repeat ones this cart has already given out, so each line gets a new
    // one.
    for (CartLine &line : m_lines)
        line.serial = nextSerial();
    m_pos = header;
    m_couponCode = QVariant();
    recomputeCartOffers();
}

// --- customer pricing ---------------------------------------------------------------------

bool Cart::finishPricingLoad(int ticket, const CustomerPricing &pricing)
{
    // If load 3 finishes after load 4 has begun, its result is dropped. resetCart also raises the
    // ticket, which keeps an old customer's prices out of a new sale.
    if (ticket != m_pricingTicket)
        return false;
    m_pricing = pricing;
    repriceCartForCustomer();
    return true;
}

std::optional<double> Cart::customerPriceFor(qint64 productId, qint64 productUnitId) const
{
    return m_pricing.lastPrice(productId, productUnitId);
}

std::optional<double> Cart::wholesalePriceFor(std::optional<double> wholesalePrice) const
{
    return m_pricing.wholesale ? wholesalePrice : std::nullopt;
}

// The price without the customer's last price: wholesale if the customer buys wholesale and the
// unit has a positive one, otherwise the list price, which may be unset.
std::optional<double> Cart::listPriceFor(const CartLine &line) const
{
    if (m_pricing.wholesale && line.wholesaleUnitPrice && *line.wholesaleUnitPrice > 0)
        return line.wholesaleUnitPrice;
    return line.defaultUnitPrice;
}

bool Cart::isCustomerPrice(const CartLine &line) const
{
    const std::optional<double> last = customerPriceFor(line.productId, line.productUnitId);
    // Modifiers are taken off first, since last prices are for the bare item: 12 with modifiers of
    // 2 matches a last price of 10.
    return last && num::pricesEqual(line.unitPrice - line.modifiersTotal(), *last);
}

bool Cart::isWholesalePrice(const CartLine &line) const
{
    if (!m_pricing.wholesale || !line.wholesaleUnitPrice || !(*line.wholesaleUnitPrice > 0))
        return false;
    return num::pricesEqual(line.unitPrice - line.modifiersTotal(), *line.wholesaleUnitPrice);
}

// The customer's last price comes first, then wholesale, then list, with at most one flag set.
// With last 9, wholesale 8 and list 10 the result is 9. A last price of 0 still counts, because
// only its presence is tested.
ChosenPrice Cart::choosePrice(qint64 productId, qint64 productUnitId, double listPrice,
                              std::optional<double> wholesalePrice) const
{
    if (const std::optional<double> last = customerPriceFor(productId, productUnitId))
        return {*last, true, false};
    if (m_pricing.wholesale && wholesalePrice && *wholesalePrice > 0)
        return {*wholesalePrice, false, true};
    return {listPrice, false, false};
}

void Cart::repriceCartForCustomer()
{
    bool changed = false;
    QList<qint64> atLastPrice;
    for (CartLine &line : m_lines) {
        const double m = line.modifiersTotal();
        const double n = line.unitPrice - m;
        const bool positiveWholesale = line.wholesaleUnitPrice && *line.wholesaleUnitPrice > 0;
        // A price counts as automatic if it is flagged or equals the list or wholesale price.
        // Anything else was set by hand and stays: 9.50 typed over a list price of 10 survives a
        // change of customer.
        const bool automatic = line.customerPrice || line.wholesalePrice ||
                               (line.defaultUnitPrice && num::pricesEqual(*line.defaultUnitPrice, n)) ||
                               (positiveWholesale && num::pricesEqual(*line.wholesaleUnitPrice, n));
        if (!automatic)
            continue;
        const std::optional<double> c = customerPriceFor(line.productId, line.productUnitId);
        const std::optional<double> a = listPriceFor(line);
        // Works on the bare price and puts the modifiers back: last price 9 with modifiers of 1.50
        // gives 10.50. With neither a last nor a list price, the current price stands.
        const double price = num::roundHalfUp((c ? *c : a ? *a : n) + m, 2);
        // Differences under half a cent are rounding noise. Only lines that really moved to a last
        // price are costed, so loading the same prices again raises no new alert.
        if (std::abs(price - line.unitPrice) >= 0.005) {
            line.unitPrice = price;
            changed = true;
            if (c)
                atLastPrice.append(line.serial);
        }
        // Set even when the price stayed the same, since the reason for it may have changed with
        // the customer.
        line.customerPrice = c.has_value();
        line.wholesalePrice = !c && m_pricing.wholesale && positiveWholesale;
    }
    if (changed)
        recomputeCartOffers();
    if (!atLastPrice.isEmpty())
        costCustomerPricedLines(atLastPrice);
}

// An unknown cost counts as not below. The half-cent margin absorbs rounding: against a cost of
// 10, goods of 9.99 are below and 9.996 are not.
bool Cart::lineSellsBelowCost(const CartLine &line) const
{
    return m_settings.allowStock && line.allowStock && line.stockUnitCost &&
           line.goodsTotal() < line.quantity * *line.stockUnitCost - 0.005;
}

// A customer-priced line goes to an alert that waits for a decision; any other line gives at most
// a notice.
void Cart::costNewLine(qint64 serial)
{
    const int index = indexOfSerial(serial);
    if (index >= 0 && m_lines[index].customerPrice)
        costCustomerPricedLines({serial});
    else
        costAddedLine(serial);
}

void Cart::costCustomerPricedLines(const QList<qint64> &serials)
{
    if (!m_settings.allowStock)
        return;
    QList<qint64> chosen;
    QList<CostLineInput> inputs;
    for (qint64 serial : serials) {
        const int index = indexOfSerial(serial);
        if (index < 0 || !m_lines[index].customerPrice || !m_lines[index].allowStock)
            continue;
        const CartLine &line = m_lines[index];
        chosen.append(serial);
        inputs.append({line.productId, line.productType, line.quantity, line.unitFactor});
    }
    if (chosen.isEmpty())
        return;
    // One call costs all the chosen lines, so they share a single alert. If no cost comes back,
    // the lines keep their old one.
    const std::optional<CostedSale> costed = m_settings.cost(inputs);
    if (!costed)
        return;
    BelowCostAlert alert;
    for (int i = 0; i < chosen.size() && i < costed->lines.size(); ++i) {
        // Results match chosen by position, but the line is looked up again by serial, so one that
        // is gone or no longer customer-priced is skipped.
        CartLine *line = lineAt(indexOfSerial(chosen[i]));
        if (!line || !line->customerPrice || !(line->quantity > 0))
            continue;
        const CostedLine &entry = costed->lines[i];
        line->stockUnitCost = entry.unitCost;
        if (line->goodsTotal() < entry.total - 0.005) {
            alert.serials.append(line->serial);
            alert.totalCost += entry.total;
        }
    }
    if (!alert.serials.isEmpty()) {
        // Rounded once at the end, so rounding errors of single lines don't add up.
        alert.totalCost = num::roundHalfUp(alert.totalCost, 2);
        m_alerts.append(alert);
    }
}

void Cart::costAddedLine(qint64 serial)
{
    const int index = indexOfSerial(serial);
    if (!m_settings.allowStock || index < 0 || !m_lines[index].allowStock)
        return;
    // Must be read before the new cost is stored. Only a line that was not yet below cost raises a
    // notice, so adding more of it doesn't repeat the message; an unknown cost counts as not
    // below.
    const bool wasBelow = lineSellsBelowCost(m_lines[index]);
    const CartLine &before = m_lines[index];
    const std::optional<CostedSale> costed =
        m_settings.cost({{before.productId, before.productType, before.quantity, before.unitFactor}});
    CartLine *line = lineAt(indexOfSerial(serial));
    if (!costed || costed->lines.isEmpty() || !line || !(line->quantity > 0))
        return;
    line->stockUnitCost = costed->lines.first().unitCost;
    // For 2 units sold at 10 in total with a unit cost of 6, 10 is under 11.995 and the notice
    // shows 12.
    if (!wasBelow && lineSellsBelowCost(*line))
        m_notices.append({serial, line->productName, num::roundHalfUp(line->quantity * *line->stockUnitCost, 2)});
}

QList<BelowCostNotice> Cart::takeBelowCostNotices()
{
    QList<BelowCostNotice> taken;
    taken.swap(m_notices);
    return taken;
}

void Cart::resolveBelowCostAlert(int alertIndex, bool keep)
{
    if (alertIndex < 0 || alertIndex >= m_alerts.size())
        return;
    // Taken off the list whatever the answer, which moves later alerts down by one index.
    const BelowCostAlert alert = m_alerts.takeAt(alertIndex);
    if (keep)
        return;
    for (qint64 serial : alert.serials) {
        CartLine *line = lineAt(indexOfSerial(serial));
        // Lines removed since the alert, and those without a list price to go back to, are left
        // out.
        if (!line || !line->defaultUnitPrice)
            continue;
        const std::optional<double> list = listPriceFor(*line);
        // listPriceFor ignores the customer's last price, the one that caused the alert. A list
        // price of 10 with modifiers of 2 gives 12.
        line->unitPrice = num::roundHalfUp((list ? *list : 0.0) + line->modifiersTotal(), 2);
        line->customerPrice = false;
        line->wholesalePrice = m_pricing.wholesale && line->wholesaleUnitPrice && *line->wholesaleUnitPrice > 0;
    }
    recomputeCartOffers();
}
