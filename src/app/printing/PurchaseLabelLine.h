#pragma once

#include <QString>
#include <QVariant>

// One line of a purchase as the barcode labels read it: what was bought, in which unit and
// how many, with the batch dates the line carries (empty when none).
struct PurchaseLabelLine
{
    qint64 productId = 0;
    QVariant productUnitId;   // null for the product's own unit
    double quantity = 0;
    QVariant unitFactor;      // null or missing reads as 1
    QString packingDate;      // "YYYY-MM-DD" or empty
    QString expiryDate;       // "YYYY-MM-DD" or empty
};
