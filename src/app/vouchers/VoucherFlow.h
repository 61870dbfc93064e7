#pragma once

#include "app/data/DocumentKind.h"

#include <QList>
#include <QString>

// Which documents a voucher settles: the payable kind is fixed by the voucher type and the
// contact's type, and with it the table its open documents are read from, the status they
// must have and the date that makes one older than another.
struct VoucherFlow
{
    QString voucherType;  // "receipt" or "payment"
    QString contactType;  // "customer" or "supplier"
    DocumentKind kind;    // the payable kind settled
    QString dateColumn;   // oldest first by this column, then by id
    QString statusValue;  // the stored `status` a document must have; empty: any

    // The four flows (VOUCHER_FLOWS).
    static const QList<VoucherFlow> &all();
    // The flow of the pair; throws AppError "No voucher flow for <type>/<contact type>".
    static const VoucherFlow &of(const QString &voucherType, const QString &contactType);
    // The flow that settles `kind`.
    static const VoucherFlow &ofKind(DocumentKind kind);
    // The contact type a voucher's kind implies: customer for sales and their returns,
    // supplier for the other two.
    static QString contactTypeOfKind(DocumentKind kind);
};
