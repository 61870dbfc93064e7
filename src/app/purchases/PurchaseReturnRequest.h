#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// What the refund dialog asks for: which purchase lines go back and how many of each. The
// store reads everything else (supplier, unit, cost, tax, discount) from the purchase itself.
struct PurchaseReturnRequest
{
    struct Item
    {
        qint64 purchaseItemId = 0;
        double quantity = 0;
    };

    QVariant purchaseId;
    QString paymentMethod; // empty or "deferred": left on the supplier's account
    QString notes;
    QList<Item> items;
};
