#pragma once

#include "app/data/DocumentKind.h"
#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

// Who records a payment: the branch, the signed-in user and the open shift it counts in
// (or none).
struct PaymentCashier
{
    QVariant branchId; // the active branch; 1 when empty
    QVariant id;
    QVariant name;
    QVariant shiftId;
};

struct PaymentResult
{
    qint64 id = 0;
    double paidAmount = 0.0; // the document's new paid_amount
    double amount = 0.0;     // what was actually recorded (clamped to what was due)
};

// The payment operations on a sale, purchase or one of their returns. Each runs in one
// transaction (joining the caller's), re-reads the document inside it, clamps on the fresh
// figures and moves paid_amount and the contact's balance as increments, so two operations
// on the same document never lose one another's change. Payments made by a voucher belong
// to their voucher and are refused here.
namespace payments {

// `document` needs only its id; the rest is read afresh.
PaymentResult addPayment(DocumentKind kind, const SqlRow &document, double amount, const QString &paymentMethod,
                         const QString &notes, const PaymentCashier &cashier);
PaymentResult updatePayment(DocumentKind kind, const SqlRow &document, const SqlRow &payment, double amount,
                            const QString &paymentMethod, const QString &notes);
// Returns the document's new paid_amount.
double removePayment(DocumentKind kind, const SqlRow &document, const SqlRow &payment);

// Every payment row of the document (the document stores' delete operations).
void deletePayments(DocumentKind kind, const QVariant &documentId);

// The document's payments, newest first, each with voucher_number and voucher_type of the
// voucher that made it (empty for a direct payment).
SqlRows listPayments(DocumentKind kind, const QVariant &documentId);

// The payment row as stored now, or an empty row.
SqlRow findPayment(const QVariant &paymentId);

} // namespace payments
