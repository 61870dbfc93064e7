/*
 * Two functions over the lines alone, with nothing stored: one sums them, the other refuses bad
 * discounts. Tax is taken on a line's net before the document discount, so two nets of 100 at 15%
 * with a discount of 20 give 200 + 30 - 20 = 210.
 */
#include "app/purchases/PurchaseTotals.h"

#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"

namespace {

// Tolerance of sums built from typed decimals (0.1 + 0.2).
constexpr double kSlack = 1e-9;

} // namespace

PurchaseTotals PurchaseTotals::compute(const QList<PurchaseLine> &lines, double documentDiscount)
{
    PurchaseTotals totals;
    for (const PurchaseLine &line : lines) {
        const double net = line.net();
        totals.subtotal += net;
        totals.taxTotal += net * line.taxRate / 100;
    }
    totals.grandTotal = totals.subtotal + totals.taxTotal - documentDiscount;
    return totals;
}

std::optional<AppError> PurchaseTotals::discountError(const QList<PurchaseLine> &lines, double documentDiscount)
{
    double subtotal = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const PurchaseLine &line = lines.at(i);
        if (!line.counts())
            continue;
        // Without the slack a discount equal to its base could be refused: 100 × 0.57 is
        // 56.99999999999999 in doubles, just under a typed 57.
        if (line.discount < 0 || line.discount > line.quantity * line.unitCost + kSlack)
            return errorWithValues(tr_key("Line {n}: the discount cannot exceed quantity × unit cost"),
                                   {{"n", QString::number(i + 1)}}, QStringLiteral("VALIDATION"));
        subtotal += line.net();
    }
    if (documentDiscount < 0 || documentDiscount > subtotal + kSlack)
        return AppError(tr_key("The discount cannot exceed the subtotal"), QStringLiteral("VALIDATION"));
    return std::nullopt;
}
