#pragma once

#include "app/data/DocumentKind.h"
#include "app/operations/ShiftTotals.h"
#include "app/payments/DocumentPayments.h"
#include "host/sql/SqlRow.h"

#include <QList>
#include <QString>
#include <QVariant>

// A document a voucher may settle, as read at the start of the voucher's transaction.
struct OpenDocument
{
    qint64 id = 0;
    double grandTotal = 0;
    double paidAmount = 0;
};

struct VoucherAllocation
{
    OpenDocument document;
    double applied = 0;
};

struct AllocationPlan
{
    QList<VoucherAllocation> allocations;
    double remaining = 0; // never below 0
};

struct OpenSummary
{
    double balance = 0;  // the contact's stored balance
    double openDue = 0;  // what its open documents of the kind still owe
    int openCount = 0;
};

// What a voucher form holds. The contact type is only the caller's view: the operations
// read the contact's own type and choose the flow from it.
struct VoucherInput
{
    QString type;          // "receipt" or "payment"
    QVariant contactId;
    QString contactType;
    double amount = 0;
    QString paymentMethod; // "cash", "card" or "transfer"
    QString voucherDate;   // "YYYY-MM-DD"; empty: today
    QString reference;
    QString notes;
};

struct VoucherResult
{
    qint64 id = 0;
    int allocatedCount = 0;
    double unallocated = 0;
};

// One payment row of a voucher with the number of the document it settled, as the lists
// show it; empty when the document no longer exists.
struct SettledDocument
{
    QString payableType;
    qint64 payableId = 0;
    double amount = 0;
    QString docNumber;
};

// Receipt and payment vouchers over the payments ledger. A voucher spreads its amount over
// the contact's open documents of the flow's kind, oldest first, writes one payment per
// document, and keeps the rest on the contact's balance. Every writer here runs in one
// transaction (joining the caller's) and reads the documents and the voucher afresh inside
// it, so a failure part-way leaves nothing written.
namespace vouchers {

// At or below this an amount counts as nothing.
inline constexpr double kAllocationEpsilon = 1e-6;

// The kind's documents of the contact still open by more than the epsilon that meet the
// flow's status, oldest first (then by id), over every branch. No contact: none.
QList<OpenDocument> openDocuments(DocumentKind kind, const QVariant &contactId);
// All 0 without a contact.
OpenSummary contactOpenSummary(DocumentKind kind, const QVariant &contactId);
AllocationPlan allocateAmount(const QList<OpenDocument> &documents, double amount);
// One payment per allocation (no shift: a voucher counts in its shift by itself) and the
// documents' paid amounts raised by what was applied.
void writeVoucherPayments(qint64 voucherId, DocumentKind kind, const QList<VoucherAllocation> &allocations,
                          const QVariant &contactId, const QString &paymentMethod, const PaymentCashier &cashier,
                          const QString &now);

// `cashier` carries the branch, the creating user and the open shift (or none).
VoucherResult createVoucher(const VoucherInput &input, const PaymentCashier &cashier);
// Undoes what the voucher did: its payments off the documents (never below 0) and deleted,
// the balance moved back by the whole amount.
void reverseVoucher(const SqlRow &voucher);
// Reverses the voucher and applies it again with the new figures; number, branch, status,
// shift and cashier stay.
// `branchId` is the branch its new payments are booked in (the active one); empty: the voucher's.
VoucherResult updateVoucher(const SqlRow &voucher, const VoucherInput &input, const QVariant &branchId = {});
void cancelVoucher(const SqlRow &voucher, const QString &reason);

QList<SettledDocument> voucherAllocations(const QVariant &voucherId);

// Cash in for a receipt, cash out for a payment; only cash and a non-zero amount count.
ShiftTotals voucherCashEffect(const QString &type, const QString &paymentMethod, double amount);

// The voucher row as stored now; throws "Record not found" when it is gone.
SqlRow storedVoucher(const QVariant &voucherId);

} // namespace vouchers
