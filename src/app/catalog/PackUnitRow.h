#pragma once

#include <QString>
#include <QVariant>

// One pack unit row of the product form. Prices are texts as typed; the *Edited flags mark
// prices typed by hand, which no longer follow the product's own prices.
struct PackUnitRow
{
    QVariant id;
    QVariant unitId;
    QString factor;
    QString costPrice;
    QString salePrice;
    QString wholesalePrice;
    QString barcode;
    QString sku;
    bool costEdited = false;
    bool saleEdited = false;
    bool wholesaleEdited = false;
};
