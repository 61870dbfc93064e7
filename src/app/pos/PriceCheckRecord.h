#pragma once

#include "host/sql/CheckedMap.h"

#include <QString>

#include <optional>

// What the price checker shows of a product row found by code: the price of the matched
// pack unit or the product, the offer price when an untiered price offer applies to the
// product itself (no quantity, so no minimum and no per-line cap), the stock state and the
// tax label. Texts that need translating stay keys; money stays numbers. The row is the
// catalogue's look-up (ProductLookups::findProductByCode), read checked.
struct PriceCheckRecord
{
    bool variationParent = false;
    QString name;
    QString image;
    QString categoryName;
    QString brandName;
    QString unitLabel;
    double price = 0;
    bool offerActive = false;
    QString offerName;
    std::optional<double> discountedPrice; // only when it is below the price
    double savings = 0;
    bool stockShown = false;
    bool inStock = false;
    QString taxName;
    double taxRate = 0;
    bool taxShown = false;

    static PriceCheckRecord from(const CheckedMap &row, bool allowStock, bool allowTax);
};
