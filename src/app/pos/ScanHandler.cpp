/*
 * Carries one code through decoding, product lookup, stock check and cart, and words the outcome
 * for the toast. Both paths, ordinary code and scale label, share the same order: find the
 * product, divert a variation parent to the picker, compare the stock, then add to the cart. The
 * cart has the last word, since its add can still refuse after the stock check here has passed.
 */
#include "app/pos/ScanHandler.h"

#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/pos/SaleLookup.h"
#include "app/pos/ScaleBarcodeParser.h"
#include "app/rules/FailureText.h"

namespace {

// Where this is false, the stock check here is skipped and just the cart's answer counts.
bool keepsStockOutsideCombo(const SaleProduct &product)
{
    return !product.isCombo() && product.allowStock;
}

QString onlyInStock(const SaleProduct &product)
{
    return t("Only {n} in stock", {{"n", num::shortest(product.stockQuantity)}});
}

} // namespace

ScanHandler::ScanHandler(Cart &cart, Finder finder)
    : m_cart(cart)
    , m_find(finder ? std::move(finder) : Finder(&SaleLookup::findByCode))
{
}

ScanResult ScanHandler::failure(const QString &summary, const QString &message, int toastMs)
{
    // With an empty message, such as that of a product without a name, the title is shown again as
    // the detail.
    return {false, summary, message.isEmpty() ? summary : message, toastMs};
}

// Returns true for a parent even when no opener is set, so a parent does not reach the cart.
bool ScanHandler::opensVariantPicker(const SaleProduct &product)
{
    const bool parent = product.isVariationParent();
    if (parent && m_openVariantPicker)
        m_openVariantPicker(product);
    return parent;
}

ScanResult ScanHandler::handleScannedCode(const QString &code)
{
    try {
        if (const std::optional<ScaleBarcode> decoded = ScaleBarcodeParser::parse(code, m_scales))
            return handleScale(*decoded);

        const std::optional<SaleProduct> product = m_find(code);
        if (!product)
            return failure(t("Not Found"), t("No product matches \"{code}\"", {{"code", code.trimmed()}}));
        const QString name = product->name;
        if (opensVariantPicker(*product))
            return {true, {}, name};

        const std::optional<SaleUnitOption> &unit = product->matchedUnit;
        const double factor = product->unitFactor();
        // The least one scan takes, in base units: a pack of factor 12 needs 12 in stock, while a
        // product sold in fractions with step 0.25 and factor 1 needs 0.25. A factor of 0 counts
        // as 1.
        const double needed = (factor == 0 ? 1.0 : factor) * (product->sellsFractions() ? m_cart.settings().fractionStep : 1.0);
        if (keepsStockOutsideCombo(*product) && product->stockQuantity < needed)
            return failure(t("Out of stock"), name);
        if (!m_cart.addToCart(*product, unit))
            return failure(t("Out of stock"), onlyInStock(*product), 2000);
        if (unit)
            return {true, {}, name + QStringLiteral(" (") + unit->unitName + QLatin1Char(')')};
        return {true, {}, name};
    } catch (const std::exception &error) {
        // Exceptions thrown by the lookup or the cart end here as a failed result.
        const QString message = FailureText::forUser(error);
        return {false, t("Rejected Proccess"), message, 3000};
    }
}

ScanResult ScanHandler::handleScale(const ScaleBarcode &decoded)
{
    // The product code is looked up as printed, leading zeros included, and never retried
    // as an ordinary code.
    const std::optional<SaleProduct> product = m_find(decoded.productCode);
    if (!product)
        return failure(t("Not Found"), t("No product matches \"{code}\"", {{"code", decoded.productCode}}));
    const QString name = product->name;
    if (opensVariantPicker(*product))
        return {true, {}, name};
    // A label that weighs or prices nothing is a misprint, not a sale of nothing or a gift.
    if (decoded.unitPrice && !(*decoded.unitPrice > 0))
        return failure(t("Invalid scale label"), t("The label of {name} shows a price of 0", {{"name", name}}), 3000);
    // A price label has quantity 1 and so passes here; this test catches weights of 0.
    if (!(decoded.quantity > 0))
        return failure(t("Invalid scale label"), t("The label of {name} shows a weight of 0", {{"name", name}}), 3000);
    if (keepsStockOutsideCombo(*product) && product->stockQuantity < decoded.quantity)
        return failure(t("Out of stock"), name);
    if (!m_cart.addScaleItem(*product, decoded.quantity, decoded.unitPrice))
        return failure(t("Out of stock"), onlyInStock(*product), 2000);
    return {true, {}, name + QStringLiteral(" × ") + num::shortest(decoded.quantity)};
}
