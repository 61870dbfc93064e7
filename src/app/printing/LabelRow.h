#pragma once

#include <QString>

// One product or product unit to print labels of, and how many. The texts of the printed
// label (price, dates, expire-after) are filled just before printing.
struct LabelRow
{
    QString key;              // "p-<product id>" or "u-<product unit id>"
    QString name;
    QString barcode;
    double salePrice = 0;
    QString unit;             // the unit's short name, or empty
    bool allowExpiry = false;
    int expireAfterValue = 0;
    QString expireAfterType;  // "days", "months", "years"
    int qty = 1;
    QString price;            // the money text, or empty
    QString packingDate;      // "YYYY-MM-DD" or empty
    QString expiryDate;
    QString expireAfter;      // "6 Months", or empty
};
