#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One line of a return as a screen sends it. Against a sale only `saleItemId` and
// `quantity` count: the writer takes everything else from the stored sale line.
struct SaleReturnItemInput
{
    QVariant saleItemId;
    qint64 productId = 0;
    QString productType;
    QVariant productUnitId;
    double unitFactor = 1;
    QString unitName;
    double quantity = 0; // in the line's unit
    double unitPrice = 0;
    QVariant taxRateId;
    double taxRate = 0;
    double discount = 0; // money, already inside the line amount
};

// A return as a screen sends it: against a sale (`saleId`) or without one.
struct SaleReturnInput
{
    QVariant saleId;
    QVariant customerId;    // ignored against a sale: the sale's customer counts
    QString paymentMethod;  // "cash", "card", "transfer"; empty leaves it on the account
    QString notes;
    QList<SaleReturnItemInput> items;
};
