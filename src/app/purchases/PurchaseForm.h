#pragma once

#include "app/purchases/PurchaseLine.h"

#include <QList>
#include <QString>
#include <QVariant>

// What the purchase form hands the store. `paymentMethod` empty (or "deferred") means on
// account; `purchaseDate` "yyyy-MM-dd HH:mm:ss" or empty for now; `status` empty for "draft".
struct PurchaseForm
{
    QVariant supplierId;
    QString invoiceNumber;
    QString purchaseDate;
    QString status;
    double discount = 0;
    QVariant paidAmount;
    QString paymentMethod;
    QString notes;
    QList<PurchaseLine> lines;
};
