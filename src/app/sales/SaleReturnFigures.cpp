/*
 * Works out the money of a return by plain arithmetic, with no stored data involved. of() sums the
 * line amounts and their tax unrounded, applies the share and the ceiling, and rounds only the
 * results.
 */
#include "app/sales/SaleReturnFigures.h"

#include "app/core/Numbers.h"

#include <algorithm>
#include <cmath>

double SaleReturnFigures::lineAmount(const Line &line)
{
    return line.quantity * line.unitPrice - line.discount;
}

double SaleReturnFigures::taxPart(double amount, double rate)
{
    // The tax is inside the amount: 115 at a rate of 15 holds 115 - 115 / 1.15 = 15.
    return rate > 0 ? amount - amount / (1 + rate / 100) : 0.0;
}

double SaleReturnFigures::cartShare(double saleDiscount, double saleLines)
{
    // Written as !(x > 0) so that NaN also ends at 1. A discount of 10 on lines of 200 leaves
    // 0.95.
    if (!(saleDiscount > 0) || !(saleLines > 0) || !std::isfinite(saleDiscount) || !std::isfinite(saleLines))
        return 1.0;
    return std::clamp(1.0 - saleDiscount / saleLines, 0.0, 1.0);
}

double SaleReturnFigures::discountShare(double lineDiscount, double quantity, double sold)
{
    return sold > 0 ? lineDiscount * quantity / sold : 0.0;
}

SaleReturnFigures SaleReturnFigures::of(const QList<Line> &lines, double share, int digits, double ceiling, bool rest)
{
    const auto money = [](double value, int d) { return num::roundHalfUp(value, d); };
    SaleReturnFigures figures;
    double tax = 0;
    for (const Line &line : lines) {
        const double amount = lineAmount(line);
        figures.lines += amount;
        tax += taxPart(amount, line.taxRate);
    }
    figures.grandTotal = money(share * figures.lines, digits);
    // With 100 returned in three equal parts, the first two give 33.33 each; the last would too,
    // but rest raises it to the remaining 33.34.
    if (ceiling >= 0 && (rest || figures.grandTotal > ceiling))
        figures.grandTotal = money(ceiling, digits);
    // The tax follows the total when the ceiling cut it.
    const double taxShare = figures.lines > 0 ? figures.grandTotal / figures.lines : share;
    figures.taxTotal = money(taxShare * tax, digits);
    // Taken from the two rounded figures, so subtotal and tax add up to the grand total.
    figures.subtotal = money(figures.grandTotal - figures.taxTotal, digits);
    figures.discount = money(figures.lines - figures.grandTotal, digits);
    return figures;
}
