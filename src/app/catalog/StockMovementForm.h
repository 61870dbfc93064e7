#pragma once

#include <QString>
#include <QVariant>

// What the stock entry form hands to the store. Dates are "yyyy-MM-dd" or empty;
// `occurredAt` is empty for a new entry (it takes the time of saving).
struct StockMovementForm
{
    QVariant productId;
    QString type = QStringLiteral("in");
    QVariant quantity = 0;
    QString reason;
    QString reference;
    QString notes;
    QString occurredAt;
    QString packingDate;
    QString expiryDate;
};
