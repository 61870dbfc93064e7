#pragma once

#include "app/purchases/PurchaseReturnLine.h"

#include <QList>

// The totals of a purchase return. The purchase's document discount goes back in the same
// share as the goods: discount = D x (the return's line totals) / S, where D and S are the
// purchase's discount and subtotal; so a full return gives back exactly the purchase's grand
// total. The refund dialog's footer and the store read the same figures.
struct PurchaseReturnTotals
{
    double subtotal = 0;
    double taxTotal = 0;
    double discount = 0;
    double grandTotal = 0;

    static PurchaseReturnTotals compute(const QList<PurchaseReturnLine> &lines, double purchaseDiscount,
                                        double purchaseSubtotal);
};
