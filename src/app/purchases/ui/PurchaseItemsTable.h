#pragma once

#include "host/sql/SqlRow.h"

class QWidget;

// The read-only lines of a purchase or a purchase return in their details dialog:
// product, quantity with its unit, unit cost, discount, the batch dates (purchases, with
// expiry tracking) and the line total; "No items" when there are none.
class PurchaseItemsTable
{
public:
    static QWidget *build(const SqlRows &items, bool withDates, QWidget *parent);
    // "3 box × (12)": the quantity, the unit's short name and a factor above 1.
    static QString quantityText(const SqlRow &item);
};
