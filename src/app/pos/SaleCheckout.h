#pragma once

#include "app/pos/Cart.h"
#include "app/pos/CheckoutContext.h"
#include "app/pos/CompletedSale.h"

// Writes the cart as a sale in one BEGIN IMMEDIATE transaction: the invoice number, the
// sale, its lines, installment contracts, offers, partner shares, stock out rows at their
// first-in-first-out costs, the shift totals, the table and the customer's balance. Any
// failure leaves none of it and keeps the cart, so a retry writes exactly one sale; the cart
// is emptied only after COMMIT. A refused credit limit throws CreditLimitError before any
// write.
class SaleCheckout
{
public:
    static CompletedSale complete(Cart &cart, const CheckoutContext &context);
};
