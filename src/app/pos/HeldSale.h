#pragma once

#include "app/pos/CartLine.h"
#include "app/pos/PosHeader.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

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
    // Whether the cashier had typed the held paid amount; none for a sale held before the
    // till kept it (see paidWasTyped).
    std::optional<bool> paidTyped;

    // The typed state to resume with. A record without it counts as typed only when its paid
    // amount differs from what the paid rule would have put there (the amount due when held,
    // or the resumed cart's due now): such an amount can only have been typed and stays; an
    // amount equal to the due is the rule's own, and following the due again is what the
    // cashier takes for lines added after resuming.
    bool paidWasTyped(double heldDueRounded, double resumedDueRounded) const;

    QJsonObject toJson() const;
    static HeldSale fromJson(const QJsonObject &object);
};
