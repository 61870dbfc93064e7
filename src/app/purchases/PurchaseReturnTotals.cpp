/*
 * Adds up the returned lines' net amounts and tax, then takes off their share of the document
 * discount: 40 returned of 100, tax 4 and discount 10 give 40 + 4 - 4 = 40.
 */
#include "app/purchases/PurchaseReturnTotals.h"

PurchaseReturnTotals PurchaseReturnTotals::compute(const QList<PurchaseReturnLine> &lines, double purchaseDiscount,
                                                   double purchaseSubtotal)
{
    PurchaseReturnTotals totals;
    for (const PurchaseReturnLine &line : lines) {
        totals.subtotal += line.lineTotal();
        totals.taxTotal += line.tax();
    }
    // Also guards the division against a zero subtotal.
    if (purchaseDiscount > 0 && purchaseSubtotal > 0)
        totals.discount = purchaseDiscount * totals.subtotal / purchaseSubtotal;
    totals.grandTotal = totals.subtotal + totals.taxTotal - totals.discount;
    return totals;
}
