#pragma once

#include "app/printing/InstallmentContract.h"

#include <QJsonArray>
#include <QString>
#include <QVariant>

#include <optional>

class SqlRow;

// One sale line as receipts and tickets print it: the `sale_items` row with the names of
// its product, unit, offer, tax rate and category, and its installment contract.
struct PrintedLine
{
    QString productName;
    QString productSku;
    QString productBarcode;
    QString offerName;
    QVariant quantity;
    QVariant unitPrice;
    QVariant discount;
    QVariant taxRate;
    QVariant lineTotal;        // null when the line carries none
    QString unitShortName;
    QString unitName;
    double unitFactor = 1;
    QJsonArray modifiers;      // [{id, name, price}]
    std::optional<InstallmentContract> installmentContract;
    QVariant categoryId;       // null for a product without category
    QString categoryName;

    static PrintedLine fromRow(const SqlRow &row);

    // The figures a receipt prints: total = line_total when present, else quantity x unit
    // price - discount + interest; tax = the tax included in total - interest.
    double interest() const;
    double total() const;
    double tax() const;
    // The unit's short name, else its name, with " (×factor)" for a pack of more than one.
    QString unitText() const;
};
