#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

// The header of the sale being rung up.
struct PosHeader
{
    QVariant customerId; // null: walk-in customer
    QVariant deliveryId;
    QVariant marketerId;
    QVariant tableId;
    QString invoiceDate; // "yyyy-MM-dd"
    QVariant discount = 0;
    QString discountType = QStringLiteral("amount"); // "amount" or "percent"
    QVariant paymentMethod = QStringLiteral("cash"); // "cash", "card", "transfer"; null: deferred
    QVariant paidAmount = 0;
    QVariant notes;

    // Every field at its default, the invoice date today.
    static PosHeader defaults();
    QJsonObject toJson() const;
    // The defaults overlaid with the fields the object holds, so an older held record
    // takes defaults for what it lacks.
    static PosHeader fromJson(const QJsonObject &object);
};
