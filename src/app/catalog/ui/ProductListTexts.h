#pragma once

#include "host/sql/SqlRow.h"

#include <QColor>
#include <QString>
#include <QVariantList>

// What the products list and the details dialog show for a product row.
class ProductListTexts
{
public:
    struct Price
    {
        QString struck;  // the list price (or range) struck through, when an offer applies
        QString shown;   // the price after the offer, the plain price, the range, or "-"
    };

    static QString kindLabel(const QString &kind);
    static QColor kindTone(const QString &kind);
    // "Variations (3)", "Combo (2)", "Single".
    static QString kindCell(const SqlRow &row);
    static Price price(const SqlRow &row, const QVariantList &offerTiers = {});
    // Quantity and unit for a product that tracks stock, else "-".
    static QString stock(const SqlRow &row);
    // At or below its minimum stock level.
    static bool stockLow(const SqlRow &row);
    static QString taxRate(const SqlRow &row);
    static QString orDash(const QString &text);
};
