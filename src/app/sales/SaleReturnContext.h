#pragma once

#include "app/rules/PaymentMethods.h"

#include <QStringList>
#include <QVariant>

class PageSession;
class ShiftStore;

// Who takes a return back where, and the settings the return writer reads. Taken from the
// page session once per return, before its transaction; tests fill it by hand.
struct SaleReturnContext
{
    qint64 branchId = 1;
    QVariant cashierId;
    QVariant cashierName;
    bool allowRepresentatives = false;
    ShiftStore *shift = nullptr; // none: no shift is recorded
    int digits = 2;              // money digits of the totals (never fewer than 2)
    // The payment methods the shop allows (selection values, "deferred" among them).
    QStringList paymentMethods = PaymentMethods::all();
    // Where the return was taken (the location tracker's document location), read before
    // the transaction begins; null when the tracker has none.
    QVariant latitude;
    QVariant longitude;
    QVariant locationAccuracy;
    QVariant locationSource;

    static SaleReturnContext fromSession(PageSession &session);
};
