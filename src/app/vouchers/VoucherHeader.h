#pragma once

#include "app/data/VoucherStatus.h"
#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

// A voucher as the screens read it: the row of the vouchers list (VoucherStore), typed. The
// list's rows carry the contact's names; a row from elsewhere may not, and then they are empty.
struct VoucherHeader
{
    qint64 id = 0;
    QVariant number; // voucher_number: null until one is given
    QString type;    // "receipt" or "payment"
    QString status;  // as stored (VoucherStatus)
    QString payableType;
    QVariant contactId; // null for a voucher whose contact was deleted
    QString contactName;
    QString contactBusinessName;
    double amount = 0;
    double unallocatedAmount = 0;
    QString paymentMethod;
    QString voucherDate; // "yyyy-MM-dd", as stored
    QString reference;
    QString notes;
    QString cashierName;
    QString cancelReason;
    QString cancelledAt; // stored date-times: empty when none
    QString createdAt;
    QString updatedAt;

    static VoucherHeader of(const SqlRow &row);

    bool isCancelled() const { return status == storedText(VoucherStatus::Cancelled); }
    bool isPayment() const { return type == QLatin1String("payment"); }
};
