/*
 * Holds an editable copy of one cart line: open fills it, the editing methods change the draft
 * alone, and apply sends the result to the cart. The draft's unit price excludes modifier charges
 * while the line's includes them, so open subtracts them and apply adds them back. Gross,
 * discount, net and interest are worked out from the fields on each call, so they follow every
 * edit without a refresh.
 */
#include "app/pos/LineEditDraft.h"

#include "app/core/Numbers.h"
#include "app/pos/Cart.h"

#include <algorithm>
#include <cmath>

LineEditDraft LineEditDraft::open(const Cart &cart, int index)
{
    LineEditDraft draft;
    // An index out of range gives a default draft; apply with that index does nothing either.
    if (index < 0 || index >= cart.lines().size())
        return draft;
    const CartLine &line = cart.lines().at(index);
    draft.quantity = line.quantity;
    draft.unitPrice = draft.round(line.unitPrice - line.modifiersTotal());
    draft.discountValue = line.discount;
    // The base unit is represented by a null key, not by 0.
    draft.unitKey = line.isBaseUnit() ? QVariant() : QVariant(line.productUnitId);
    draft.taxRateId = line.taxRateId;
    draft.taxRate = line.taxRate;
    draft.modifiers = line.modifiers;
    draft.plan = line.installmentPlan;
    draft.offerDiscount = line.offerDiscount;
    draft.keepsStock = line.allowStock;
    // The settings are the cart's own; the rounding outlives only this call, so keep a copy.
    const CartSettings settings = cart.settings();
    draft.setRounding([settings](double value) { return settings.roundMoney(value); });
    return draft;
}

double LineEditDraft::round(double value) const
{
    return m_round ? m_round(value) : std::round(value * 100.0) / 100.0;
}

double LineEditDraft::gross() const
{
    return quantity * (unitPrice + CartModifier::total(modifiers));
}

double LineEditDraft::discountAmount() const
{
    // With a gross of 80, 25 percent gives 20, 150 percent is capped at 100 and gives 80, an
    // amount of 100 is cut to 80, and a negative entry gives 0.
    const double value = std::max(discountValue, 0.0);
    if (discountMode == QLatin1String("percent"))
        return round(gross() * std::min(value, 100.0) / 100.0);
    return round(std::min(value, gross()));
}

double LineEditDraft::net() const
{
    // The offer discount is not capped by discountAmount, so both together can exceed the gross;
    // the floor keeps the net at 0.
    return std::max(0.0, gross() - discountAmount() - offerDiscount);
}

double LineEditDraft::interest() const
{
    if (!plan)
        return 0;
    // Interest is charged on the net, so a larger discount also lowers it.
    return installment::installmentAmounts(*plan, net(), [this](double v) { return round(v); }).interestAmount;
}

void LineEditDraft::switchDiscountMode(const QString &mode)
{
    if (mode == discountMode)
        return;
    // The entry is converted so the discount keeps its worth: 20 off a gross of 80 becomes 25
    // percent, and 25 percent becomes 20 again. A gross of 0 has no percentage, and the check
    // avoids the division.
    const double g = gross();
    if (mode == QLatin1String("percent"))
        discountValue = g == 0 ? 0 : round(discountValue / g * 100.0);
    else
        discountValue = round(g * discountValue / 100.0);
    discountMode = mode;
}

bool LineEditDraft::belowCost() const
{
    // Without a known cost there is no warning. The margin ignores rounding noise: against a cost
    // of 10.00, a net of 9.996 passes and 9.99 warns.
    return stockCost && net() < *stockCost - 0.005;
}

bool LineEditDraft::hasModifier(const QVariant &id) const
{
    // Ids are compared as text, so a numeric 5 and a "5" read from JSON are the same modifier.
    return std::any_of(modifiers.begin(), modifiers.end(),
                       [&id](const CartModifier &m) { return m.id.toString() == id.toString(); });
}

void LineEditDraft::toggleModifier(const CartModifier &modifier)
{
    for (int i = 0; i < modifiers.size(); ++i)
        if (modifiers[i].id.toString() == modifier.id.toString()) {
            modifiers.removeAt(i);
            return;
        }
    modifiers.append(modifier);
}

void LineEditDraft::chooseUnit(const Cart &cart, qint64 productId, const SaleUnitOption &option)
{
    unitKey = option.isBase() ? QVariant() : QVariant(option.productUnitId);
    // The cart picks among list, wholesale and last customer price for the new unit; the line
    // itself keeps its unit until apply.
    const ChosenPrice chosen = cart.choosePrice(productId, option.isBase() ? 0 : option.productUnitId, option.listPrice(),
                                                option.wholesalePrice);
    unitPrice = round(chosen.price);
}

void LineEditDraft::apply(Cart &cart, int index, const std::optional<SaleUnitOption> &unitOption) const
{
    if (index < 0 || index >= cart.lines().size())
        return;
    // The unit goes first, because the quantity read next must be the one the line has after the
    // change.
    if (unitOption)
        cart.updateCartUnit(index, *unitOption);
    const double q = cart.lines().at(index).quantity;
    const bool costed = stockCost && q != 0 && keepsStock;
    // The draft's cost covers the whole line and the cart takes it per unit: 30 for 4 units is
    // passed as 7.50. A null variant is passed when the cost is unknown, the quantity is 0 or the
    // line keeps no stock.
    cart.updateCartStockCost(index, costed ? QVariant(*stockCost / q) : QVariant());
    cart.updateCartModifiers(index, modifiers);
    // Until the plans are loaded the draft's plan is not written, so the line keeps the one it
    // has.
    if (plansLoaded)
        cart.updateCartInstallmentPlan(index, plan);
    // Written after the unit and the modifiers, so the draft's price is the last one set: 10.00
    // with charges of 1.50 goes in as 11.50.
    cart.updateCartUnitPrice(index, round(unitPrice + CartModifier::total(modifiers)));
    // The cart receives an amount in either mode; a percentage is resolved here and not kept on
    // the line.
    cart.updateCartDiscount(index, discountAmount());
    cart.updateCartTax(index, taxRateId, taxRate);
}
