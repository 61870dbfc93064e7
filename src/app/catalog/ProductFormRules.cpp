/*
 * Converts product prices between their typed and stored forms, carries the product's prices over
 * to its pack units and checks the pack unit rows. The functions keep no state:
 * followProductPrices changes the rows it is handed, and the others only return a result. Texts
 * are read as numbers through one helper that marks an unreadable text as NaN.
 */
#include "app/catalog/ProductFormRules.h"

#include "app/catalog/FormValue.h"
#include "app/core/Numbers.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace {

bool taxed(bool includesTax, double rate) { return !includesTax && rate > 0; }

// NaN as the fallback lets callers tell a missing number from a typed 0 with std::isfinite.
double parsed(const QString &text)
{
    return FormValue::number(text, std::numeric_limits<double>::quiet_NaN());
}

} // namespace

double ProductFormRules::storedPrice(double typed, bool includesTax, double ratePercent, int digits)
{
    // For example 100 typed without tax at 15 percent is stored as 115; typed with tax, or at a
    // rate of 0, it stays 100.
    const double gross = taxed(includesTax, ratePercent) ? typed * (1 + ratePercent / 100) : typed;
    return num::roundHalfUp(gross, digits);
}

double ProductFormRules::shownPrice(double stored, bool includesTax, double ratePercent, int digits)
{
    // Divides the same tax out again. Both directions round, so a round trip need not be exact:
    // 9.93 at 15 percent and 2 digits shows 8.63, which stores as 9.92.
    const double net = taxed(includesTax, ratePercent) ? stored / (1 + ratePercent / 100) : stored;
    return num::roundHalfUp(net, digits);
}

QString ProductFormRules::priceText(double value, int digits)
{
    return num::shortest(num::roundHalfUp(value, digits));
}

void ProductFormRules::followProductPrices(QList<PackUnitRow> &rows, const QString &cost, const QString &sale,
                                           const QString &wholesale, int digits)
{
    auto follow = [digits](QString &target, bool edited, const QString &base, double factor) {
        if (edited)
            return;
        const double price = parsed(base);
        // A product price that is not a number empties the row's price, so no outdated figure
        // stays behind. A price of 2.5 with a pack size of 12 gives 30.
        target = std::isfinite(price) ? priceText(price * factor, digits) : QString();
    };
    for (PackUnitRow &row : rows) {
        const double factor = parsed(row.factor);
        if (!std::isfinite(factor) || factor <= 0)
            continue;
        follow(row.costPrice, row.costEdited, cost, factor);
        follow(row.salePrice, row.saleEdited, sale, factor);
        follow(row.wholesalePrice, row.wholesaleEdited, wholesale, factor);
    }
}

QString ProductFormRules::packUnitProblem(const QList<PackUnitRow> &rows, const QString &productSku,
                                          const QString &productBarcode)
{
    // Both sets start with the product's own codes and grow row by row. SKUs and barcodes are kept
    // apart, so an SKU equal to some barcode is no clash.
    QSet<QString> skus;
    QSet<QString> barcodes;
    if (!productSku.trimmed().isEmpty())
        skus.insert(productSku.trimmed().toCaseFolded());
    if (!productBarcode.trimmed().isEmpty())
        barcodes.insert(productBarcode.trimmed().toCaseFolded());
    for (const PackUnitRow &row : rows) {
        // A row without a unit is skipped before its size and codes are looked at, so its codes do
        // not block later rows either.
        if (FormValue::idOrNull(row.unitId).isNull())
            continue;
        const double factor = parsed(row.factor);
        if (!std::isfinite(factor) || factor <= 0)
            return QStringLiteral("Each pack unit needs a unit and a pack size greater than zero.");
        const QString sku = row.sku.trimmed().toCaseFolded();
        const QString barcode = row.barcode.trimmed().toCaseFolded();
        if ((!sku.isEmpty() && skus.contains(sku)) || (!barcode.isEmpty() && barcodes.contains(barcode)))
            return QStringLiteral("Pack unit SKU/barcode must be unique.");
        if (!sku.isEmpty())
            skus.insert(sku);
        if (!barcode.isEmpty())
            barcodes.insert(barcode);
    }
    return {};
}
