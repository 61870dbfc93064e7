#pragma once

#include <QString>
#include <QVariant>

// One line of a purchase as the form edits it: what is bought, in which unit, how many and
// at what cost. `taxRate` is the rate of `taxRateId`; the store reads it again itself.
struct PurchaseLine
{
    qint64 productId = 0;
    QVariant productUnitId; // null for the product's own unit
    double unitFactor = 1;
    QString unitName;
    double quantity = 0;
    double unitCost = 0;
    double discount = 0;
    QVariant taxRateId;
    double taxRate = 0;
    QString packingDate; // "yyyy-MM-dd" or empty
    QString expiryDate;

    double net() const { return quantity * unitCost - discount; }
    bool counts() const { return productId > 0 && quantity > 0; }
};
