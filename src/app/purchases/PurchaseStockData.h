#pragma once

#include "app/purchases/PurchaseLine.h"

#include <QList>
#include <QString>
#include <QVariant>

// What a purchase's stock rows are written from.
struct PurchaseStockData
{
    QVariant invoiceNumber;
    QString occurredAt;
    qint64 branchId = 1;
    double discount = 0;
    double subtotal = 0;
    QList<PurchaseLine> lines;
};
