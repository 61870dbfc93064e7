#pragma once

#include <QString>

// The words a voucher shows for what it pays and how, the same on the page, in its details
// and on the printed voucher.
class VoucherLabels
{
public:
    // The document kind a voucher settles: "sale", "purchase", "sale_return", else a
    // purchase return.
    static QString kind(const QString &payableType);
    // "cash", "card", else a transfer: the methods a voucher takes.
    static QString method(const QString &paymentMethod);
};
