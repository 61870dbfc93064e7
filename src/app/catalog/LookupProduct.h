#pragma once

#include "host/sql/SqlRow.h"

#include <QList>
#include <QString>

#include <optional>

// One unit in which a product can be bought or sold: entry 0 is the product's own unit
// (value 0, factor 1), the others its active pack units (value = the product_units id).
// `price` is the cost price in purchase entries and the sale price in sale entries.
struct LookupUnit
{
    qint64 value = 0;
    double factor = 1;
    double price = 0;
    QString unitName;
    int unitIsFraction = 0;
};

// A purchasable or returnable product row with its unit entries; `matchedUnitValue` is the
// pack unit whose code found it, when one did.
struct LookupProduct
{
    SqlRow row;
    QList<LookupUnit> units;
    std::optional<qint64> matchedUnitValue;
};

// Which codes a look-up by code compares (the settings `allow_barcode` and `allow_sku` at the
// combo component scan).
struct LookupCodeColumns
{
    bool barcode = true;
    bool sku = true;
};
