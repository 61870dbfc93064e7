#pragma once

#include <QVariant>

// One purchase line being returned: what the purchase line holds and how much goes back.
struct PurchaseReturnLine
{
    qint64 purchaseItemId = 0;
    double quantity = 0;          // returned, in the line's unit
    double purchasedQuantity = 0; // of the purchase line
    double unitCost = 0;
    double lineDiscount = 0; // the purchase line's whole discount
    double taxRate = 0;

    // The purchase line's discount in proportion to what goes back.
    double discountShare() const { return purchasedQuantity > 0 ? lineDiscount * quantity / purchasedQuantity : 0.0; }
    double lineTotal() const { return quantity * unitCost - discountShare(); }
    double tax() const { return lineTotal() * taxRate / 100; }
};
