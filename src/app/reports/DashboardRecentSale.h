#pragma once

#include <QString>
#include <QVariant>

// One of the latest completed sales, with the customer's name (else its business name).
struct DashboardRecentSale
{
    qint64 id = 0;
    QVariant invoiceNumber;
    double grandTotal = 0;
    QString invoiceDate;
    QString paymentMethod;
    QString customerName; // empty for a walk-in customer
};
