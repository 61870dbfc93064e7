/*
 * Builds the texts of one cart line in a single pass: name, price mark, detail groups in a fixed
 * order (price, offer, modifiers, plan), cost warning and hints. Each group is collected as parts
 * and joined into one string, so a group the line lacks leaves no empty entry behind. Nothing is
 * written to the cart, and the result is a snapshot that must be built again after the line
 * changes.
 */
#include "app/pos/CartLineText.h"

#include "app/i18n/Translator.h"
#include "app/offers/OfferKinds.h"
#include "app/pos/Cart.h"
#include "app/pos/TillHintText.h"
#include "app/rules/Formatting.h"

namespace {

const QString kDot = QStringLiteral(" · ");

} // namespace

CartLineText CartLineText::of(const Cart &cart, int index, bool showOfferName, bool showPlan)
{
    // `index` must name an existing line; there is no range check before `at`.
    const CartLine &line = cart.lines().at(index);
    CartLineText text;
    text.name = offers::lineNameWithOffer(line.productName, line.offerName, showOfferName);
    // With both flags set, the customer's last price wins the mark.
    if (line.customerPrice) {
        text.priceMark = t("Last price");
        text.priceMarkTip = t("Priced at what this customer paid last time");
    } else if (line.wholesalePrice) {
        text.priceMark = t("Wholesale");
        text.priceMarkTip = t("Priced at the wholesale price");
    }

    QStringList price{formatMoney(line.unitPrice)};
    // A unit "Box" of factor 12 adds "Box ×" and the formatted 12; without a short name only the
    // "×" part remains. A factor of 1 adds nothing.
    if (line.unitFactor > 1)
        price.append((line.unitShortName.isEmpty() ? QString() : line.unitShortName + QLatin1Char(' ')) +
                     QStringLiteral("×") + formatQuantity(line.unitFactor));
    if (line.discount > 0)
        price.append(QStringLiteral("− ") + formatMoney(line.discount));
    text.groups.append(price.join(kDot));
    if (line.offerDiscount > 0)
        text.groups.append(line.offerName + QStringLiteral(" − ") + formatMoney(line.offerDiscount));
    QStringList modifiers;
    for (const CartModifier &modifier : line.modifiers)
        modifiers.append(modifier.name);
    if (!modifiers.isEmpty())
        text.groups.append(modifiers.join(QStringLiteral(" + ")));
    if (showPlan && line.installmentPlan) {
        QStringList plan{line.installmentPlan->name,
                         t("{n} payments", {{"n", QString::number(line.installmentPlan->items.size())}})};
        // The interest is left out both when no amounts can be worked out and when the plan
        // charges none.
        const auto amounts = cart.lineInstallmentAmounts(line);
        if (amounts && amounts->interestAmount > 0)
            plan.append(QStringLiteral("+ ") + formatMoney(amounts->interestAmount));
        text.groups.append(plan.join(kDot));
    }

    // The dereference relies on lineSellsBelowCost being true only for a line that has a stock
    // cost. That cost is per unit of the line: 3 units at 4.00 show 12.00.
    if (cart.lineSellsBelowCost(line))
        text.belowCostTip = t("The price is below what this stock cost. Total cost: {cost}",
                              {{"cost", formatMoney(line.quantity * *line.stockUnitCost)}});
    // Hints are matched by product, so two lines of the same product both show them. Product id 0
    // is ruled out first, or such a hint would land on lines without a product id.
    for (const offers::CartHint &hint : cart.cartHints())
        if (hint.productId != 0 && hint.productId == line.productId)
            text.hints.append(tillHintText(hint, [](double value) { return formatMoney(value); }));
    return text;
}
