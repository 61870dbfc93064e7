#pragma once

#include "host/sql/SqlRow.h"

#include <QString>

// A weighing scale whose labels carry a product code and a weight or a price.
struct DigitalScale
{
    QString name;
    QString prefix;
    int productCodeLength = 5;
    int valueLength = 5;
    QString valueType = QStringLiteral("weight"); // "weight" or "price"
    int decimalPlaces = 3;

    static DigitalScale fromRow(const SqlRow &row);
    // The active scales of the active branch, by name.
    static QList<DigitalScale> loadForActiveBranch();
};

// A decoded scale label: a weight scale gives the quantity and no price; a price scale
// quantity 1 at the printed price.
struct ScaleBarcode
{
    DigitalScale scale;
    QString productCode;
    double value = 0;
    double quantity = 1;
    std::optional<double> unitPrice;
};
