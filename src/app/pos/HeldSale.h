#pragma once

#include "app/pos/CartLine.h"
#include "app/pos/PosHeader.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

// A parked cart: its lines and header as they were, without coupon, promotions or prices.
struct HeldSale
{
    QString id;
    QVariant label;    // null when none was typed
    QString createdAt; // local "yyyy-MM-dd HH:mm:ss"
    QList<CartLine> cart;
    PosHeader pos;
    double count = 0;  // the lines' quantities summed
    double total = 0;  // the total due when held
    QVariant customerId;

    QJsonObject toJson() const;
    static HeldSale fromJson(const QJsonObject &object);
};
