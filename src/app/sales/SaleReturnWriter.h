#pragma once

#include "app/sales/SaleReturnContext.h"
#include "app/sales/SaleReturnInput.h"

// Writes a sales return in one transaction: its number, the return, its lines at their
// costs, the stock brought back, the shift's refunds and the customer's balance. Against a
// sale everything is read afresh inside the transaction (the sale must still be completed,
// no line may be returned beyond what is left of it) and the sale's cart discount is shared
// out over the return. Any failure leaves none of it.
class SaleReturnWriter
{
public:
    // The id of the new return.
    static qint64 create(const SaleReturnInput &input, const SaleReturnContext &context);
};
