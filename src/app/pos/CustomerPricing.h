#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

// The chosen customer's prices: the last price paid per product and unit (without modifier
// charges), and whether wholesale prices apply.
struct CustomerPricing
{
    QHash<QString, double> lastPrices; // "product:unit", unit 0 for the base unit
    bool wholesale = false;

    static QString key(qint64 productId, qint64 productUnitId);
    std::optional<double> lastPrice(qint64 productId, qint64 productUnitId) const;
};

// The price a line gets and where it came from.
struct ChosenPrice
{
    double price = 0;
    bool customerPrice = false;
    bool wholesalePrice = false;
};
