#pragma once

#include "host/sql/SqlRow.h"

// When a products list row offers "Manage Stock": only a product that keeps stock shows the
// entry at all; of those, only a single product (a variant's parent or a combo has no stock
// of its own to move) with the user's right to record stock movements can use it.
class StockEntryRule
{
public:
    static bool shown(const SqlRow &product);
    static bool usable(const SqlRow &product, bool mayRecordMovements);
};
