/*
 * Turns a product row into the short texts and colours of the products list. The functions are
 * static and keep no state, so each answer depends on the row passed in, the offer tiers where a
 * price is asked for, and the current language and theme. Most missing values come out as "-"
 * rather than an empty cell.
 */
#include "app/catalog/ui/ProductListTexts.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/offers/PriceOffer.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/UiTheme.h"

// Text of spaces alone counts as empty, but other text comes back untrimmed, exactly as stored.
QString ProductListTexts::orDash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// Any kind other than variation and combo, an empty one included, reads as Single; kindTone()
// falls back the same way, so label and colour agree.
QString ProductListTexts::kindLabel(const QString &kind)
{
    if (kind == QLatin1String("variation"))
        return t(QStringLiteral("Variations"));
    if (kind == QLatin1String("combo"))
        return t(QStringLiteral("Combo"));
    return t(QStringLiteral("Single"));
}

QColor ProductListTexts::kindTone(const QString &kind)
{
    if (kind == QLatin1String("variation"))
        return UiTheme::colors().info;
    if (kind == QLatin1String("combo"))
        return UiTheme::colors().warn;
    return UiTheme::colors().muted;
}

QString ProductListTexts::kindCell(const SqlRow &row)
{
    const QString kind = row.text(QStringLiteral("product_type"));
    QString text = kindLabel(kind);
    if (kind == QLatin1String("variation"))
        text += QStringLiteral(" (%1)").arg(row.toInt(QStringLiteral("variants_count")));
    else if (kind == QLatin1String("combo"))
        text += QStringLiteral(" (%1)").arg(row.toInt(QStringLiteral("components_count")));
    return text;
}

// Works out both texts together, so the struck price appears only when the offer really applies.
// For a variation product the row carries the lowest and highest variant price, and the offer is
// applied to each end separately.
ProductListTexts::Price ProductListTexts::price(const SqlRow &row, const QVariantList &offerTiers)
{
    // The row stays checked; the tiers of a tiered offer come from the store beside it.
    offers::PriceOffer offer = offers::PriceOffer::fromRow(row);
    // The tiers go in before the offer is asked anything, so applicable() and offerUnitPrice()
    // both see the complete offer.
    for (const QVariant &tier : offerTiers)
        offer.offerTiers.append(offers::OfferTier::fromMap(tier.toMap()));
    const bool discounted = offer.applicable();
    // Gives the price after the offer, or the plain price when none applies. Variants at 10 and 25
    // show both amounts joined by " - "; when both are 10 a single amount is shown.
    auto range = [&](double low, double high) {
        auto money = [&](double value) { return formatMoney(discounted ? offers::offerUnitPrice(value, offer) : value); };
        return num::pricesEqual(low, high) ? money(low) : money(low) + QStringLiteral(" - ") + money(high);
    };
    auto plainRange = [](double low, double high) {
        return num::pricesEqual(low, high) ? formatMoney(low) : formatMoney(low) + QStringLiteral(" - ") + formatMoney(high);
    };
    if (row.text(QStringLiteral("product_type")) == QLatin1String("variation")) {
        // Without variants there is no price to show, so the dash comes before any offer is
        // considered.
        if (row.toInt(QStringLiteral("variants_count")) == 0)
            return {{}, QStringLiteral("-")};
        const double low = row.toDouble(QStringLiteral("variant_min_price"));
        const double high = row.toDouble(QStringLiteral("variant_max_price"));
        return {discounted ? plainRange(low, high) : QString(), range(low, high)};
    }
    const double sale = row.toDouble(QStringLiteral("sale_price"));
    if (discounted)
        return {formatMoney(sale), formatMoney(offers::offerUnitPrice(sale, offer))};
    return {{}, formatMoney(sale)};
}

QString ProductListTexts::stock(const SqlRow &row)
{
    if (!row.toBool(QStringLiteral("allow_stock")))
        return QStringLiteral("-");
    // The short unit name wins and the full name stands in for it; with neither, the quantity
    // stands alone without a trailing space.
    QString unit = row.text(QStringLiteral("unit_short_name"));
    if (unit.isEmpty())
        unit = row.text(QStringLiteral("unit_name"));
    const QString quantity = formatQuantity(row.value(QStringLiteral("stock_quantity")));
    return unit.isEmpty() ? quantity : quantity + QLatin1Char(' ') + unit;
}

bool ProductListTexts::stockLow(const SqlRow &row)
{
    // The limit itself counts as low: 5 in stock with a minimum of 5 is low, 6 is not. Products
    // that do not track stock are never low.
    return row.toBool(QStringLiteral("allow_stock"))
           && row.toDouble(QStringLiteral("stock_quantity")) <= row.toDouble(QStringLiteral("min_stock_level"));
}

QString ProductListTexts::taxRate(const SqlRow &row)
{
    const QString name = row.text(QStringLiteral("tax_rate_name"));
    if (name.isEmpty())
        return QStringLiteral("-");
    // A rate named VAT with the value 15 reads "VAT (15%)".
    return name + QStringLiteral(" (") + num::shortest(row.toDouble(QStringLiteral("tax_rate_value"))) + QStringLiteral("%)");
}
