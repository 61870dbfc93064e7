#pragma once

#include "app/catalog/PackUnitRow.h"

#include <QList>
#include <QString>

// The price and pack-unit rules of the product form, apart from its widgets.
class ProductFormRules
{
public:
    // Sale and wholesale prices are stored with tax: a price typed without tax at a rate
    // above 0 gains it. Rounded to `digits` either way.
    static double storedPrice(double typed, bool includesTax, double ratePercent, int digits);
    // The price to show for a stored one: without tax when the product was typed so.
    static double shownPrice(double stored, bool includesTax, double ratePercent, int digits);

    // Each price of a row that was not typed by hand becomes the product's price times the
    // pack size, rounded; a row without a valid pack size is left alone.
    static void followProductPrices(QList<PackUnitRow> &rows, const QString &cost, const QString &sale,
                                    const QString &wholesale, int digits);

    // The first problem of the rows with a unit, as a message key, or an empty text: a pack
    // size of 0 or less, or an SKU/barcode equal (any case) to the product's or an earlier row's.
    static QString packUnitProblem(const QList<PackUnitRow> &rows, const QString &productSku,
                                   const QString &productBarcode);

    // A price text with a number in it, or the text itself when it is not one.
    static QString priceText(double value, int digits);
};
