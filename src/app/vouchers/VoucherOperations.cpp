/*
 * Creates, edits, cancels and reads vouchers while keeping three things in step: the paid_amount
 * of documents, the payments rows behind it and the contact's balance. A new voucher finds its
 * flow from the stored contact, spreads its amount over open documents oldest first, then writes
 * its row, the payments and the balance. An edit undoes the old effects with reverseVoucher() and
 * repeats those steps; a cancellation undoes them and marks the row. The voucher_id on the
 * payments is what lets a reversal find them again.
 */
#include "app/vouchers/VoucherOperations.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DbDriver.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/StoredEnums.h"
#include "app/data/VoucherStatus.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/PayableType.h"
#include "app/rules/DateRule.h"
#include "app/rules/FigureRule.h"
#include "app/rules/StoredText.h"
#include "app/vouchers/VoucherFlow.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace vouchers {

namespace {

// Stores a blank text as null, so the column has one form of "nothing", and trims the rest.
QVariant textOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// An id may arrive as a number or as text, so the test goes through its text; zero counts as no
// id.
bool isEmptyId(const QVariant &id)
{
    return !id.isValid() || id.isNull() || id.toString().trimmed().isEmpty() || id.toString().trimmed() == QLatin1String("0");
}

// What a voucher may hold: an amount above nothing, a real day (blank: today), texts the
// server's columns keep.
void requireWritable(const VoucherInput &input)
{
    FigureRule::money(FigureRule::Sign::Positive).require(t("Amount"), input.amount);
    // The returned day is not used here; voucherDate() works it out when the row is written.
    DateRule::requireDay(t("Voucher Date"), input.voucherDate, {});
    // Measured after trimming, because textOrNull() stores the trimmed text.
    storedtext::requireFits(t("Reference"), input.reference.trimmed());
    storedtext::requireFits(t("Notes"), input.notes.trimmed(), storedtext::NOTE_LENGTH);
}

QString voucherDate(const QString &text)
{
    return DateRule::requireDay(t("Voucher Date"), text, stamp::todayLocal());
}

// The flow of a voucher type over the contact as stored: its own type decides which way
// the balance moves, never what the caller believes it to be.
const VoucherFlow &flowFor(const QString &voucherType, const QVariant &contactId)
{
    // A contact that cannot be found stops the operation here. In an edit this comes after the old
    // effects were reversed, so the surrounding transaction has to undo that reversal.
    const std::optional<SqlRow> contact = balance::findContact(contactId);
    if (!contact)
        throw AppError(QStringLiteral("Record not found"), QStringLiteral("NOT_FOUND"));
    return VoucherFlow::of(voucherType, contact->text("type"));
}

// The larger of two values within a row: in MySQL, MAX is an aggregate over rows and GREATEST does
// this job, while SQLite's MAX accepts two arguments.
QString maxFunction()
{
    return dbDialect() == SqlDialect::Mysql ? QStringLiteral("GREATEST") : QStringLiteral("MAX");
}

// The number of the document a payment settled, from the join of its own table; empty when
// the document is gone.
QString settledNumber(DocumentKind kind, const SqlRow &row)
{
    // The test is on the joined id and not on the number: the id is null exactly when the join
    // found no document, whereas a document that exists could have no number.
    switch (kind) {
    case DocumentKind::Sale:
        return row.isNull("sale_id") ? QString() : numbering::formatInvoiceNumber(row.value("sale_number"));
    case DocumentKind::SaleReturn:
        return row.isNull("sale_return_id") ? QString() : numbering::formatSaleReturnNumber(row.value("sale_return_number"));
    case DocumentKind::PurchaseReturn:
        return row.isNull("purchase_return_id") ? QString()
                                                : numbering::formatPurchaseReturnNumber(row.value("purchase_return_number"));
    case DocumentKind::Purchase:
        return row.isNull("purchase_id") ? QString()
                                         : numbering::purchaseReference(row.value("purchase_invoice"), row.value("purchase_id"));
    }
    return {};
}

} // namespace

// Lists the contact's documents that still owe something, oldest first. allocateAmount() takes
// them in this order, so the sorting here decides which document is paid first. A missing contact
// id gives an empty list without a query.
QList<OpenDocument> openDocuments(DocumentKind kind, const QVariant &contactId)
{
    QList<OpenDocument> documents;
    const VoucherFlow *flow = &VoucherFlow::ofKind(kind);
    if (isEmptyId(contactId))
        return documents;
    const PayableType &type = PayableType::of(kind);
    // Table, contact, date and status columns come from the fixed flow table, never from input.
    QString sql = QStringLiteral("SELECT id, COALESCE(grand_total, 0) AS grand_total, COALESCE(paid_amount, 0) AS paid_amount "
                                 "FROM %1 WHERE %2 = ? AND COALESCE(grand_total, 0) - COALESCE(paid_amount, 0) >= ?")
                      .arg(type.table, type.contactKey);
    // A document open by less than half a unit of the last rounding digit owes nothing.
    SqlValues values{contactId, std::max(kAllocationEpsilon, balance::dueTolerance() * (1 - 1e-9))};
    // The condition and its value are added together, keeping the question marks and the values
    // equal in number and order: contact, least amount due, status.
    if (!flow->statusValue.isEmpty()) {
        sql += QStringLiteral(" AND status = ?");
        values << flow->statusValue;
    }
    // The id settles the order of documents with the same date, so the same data gives the same
    // plan.
    sql += QStringLiteral(" ORDER BY %1 ASC, id ASC").arg(flow->dateColumn);
    const SqlRows rows = QueryBuilder::open()->select(sql, values);
    documents.reserve(rows.size());
    for (const SqlRow &row : rows)
        documents.append({row.toInt("id"), row.toDouble("grand_total"), row.toDouble("paid_amount")});
    return documents;
}

// Sums the same list that a voucher would be spread over, so the total and the count leave out
// what a voucher would not settle. An unknown contact gives the summary's default values.
OpenSummary contactOpenSummary(DocumentKind kind, const QVariant &contactId)
{
    OpenSummary summary;
    const std::optional<SqlRow> contact = balance::findContact(contactId);
    if (!contact)
        return summary;
    summary.balance = num::fromValue(contact->value("balance"));
    for (const OpenDocument &document : openDocuments(kind, contactId)) {
        summary.openDue += document.grandTotal - document.paidAmount;
        ++summary.openCount;
    }
    return summary;
}

// Spreads an amount over the documents in the order given and writes nothing to the database. An
// amount of 500 over dues of 300 and 120 applies 300, then 120, and returns 80 as remaining; an
// amount of 350 applies 300 and 50, and the second document stays open by 70.
AllocationPlan allocateAmount(const QList<OpenDocument> &documents, double amount)
{
    AllocationPlan plan;
    double remaining = amount;
    for (const OpenDocument &document : documents) {
        // Subtracting doubles can leave a tiny residue, which must not become a payment of its
        // own.
        if (remaining <= kAllocationEpsilon)
            break;
        // A document paid beyond its total counts as having nothing open and is skipped below.
        const double open = std::max(0.0, document.grandTotal - document.paidAmount);
        const double applied = std::min(remaining, open);
        if (applied <= kAllocationEpsilon)
            continue;
        plan.allocations.append({document, applied});
        remaining -= applied;
    }
    plan.remaining = std::max(0.0, remaining);
    return plan;
}

// Writes one payment for each allocation and raises the document's paid_amount by the same sum.
// The two belong together, because reverseVoucher() later lowers paid_amount by what the payments
// say. The contact's balance is left to the caller, which also has to count the part no document
// took.
void writeVoucherPayments(qint64 voucherId, DocumentKind kind, const QList<VoucherAllocation> &allocations,
                          const QVariant &contactId, const QString &paymentMethod, const PaymentCashier &cashier,
                          const QString &now)
{
    const PayableType &type = PayableType::of(kind);
    // A cashier without a branch is booked under branch 1, the same rule createVoucher() applies
    // to the voucher's row.
    const QVariant branch = isEmptyId(cashier.branchId) ? QVariant(1) : cashier.branchId;
    QueryBuilder::transaction([&](QueuedConnection &db) {
        for (const VoucherAllocation &allocation : allocations) {
            // paid_at is the time of writing, not the voucher's date, and the shift stays empty on
            // the payment; createVoucher() puts the shift on the voucher's row.
            QueryBuilder::table(QStringLiteral("payments"))
                .insert({{"branch_id", branch},
                         {"payable_type", QString(storedText(type.kind))},
                         {"payable_id", allocation.document.id},
                         {"contact_id", contactId},
                         {"direction", type.direction},
                         {"amount", allocation.applied},
                         {"payment_method", paymentMethod},
                         {"notes", QVariant()},
                         {"voucher_id", voucherId},
                         {"shift_id", QVariant()},
                         {"cashier_id", cashier.id},
                         {"cashier_name", cashier.name},
                         {"paid_at", now},
                         {"created_at", now},
                         {"updated_at", now}});
            // An increment, so a payment written since the read is never overwritten.
            db.execute(QStringLiteral("UPDATE %1 SET paid_amount = COALESCE(paid_amount, 0) + ?, updated_at = ? WHERE id = ?")
                           .arg(type.table),
                       {allocation.applied, now, allocation.document.id});
        }
    });
}

// Checks the input before the transaction begins, so an invalid voucher uses up no number. Within
// it, the open documents are read, the plan is made and the results are written as one unit.
VoucherResult createVoucher(const VoucherInput &input, const PaymentCashier &cashier)
{
    requireWritable(input);
    return QueryBuilder::transaction([&](QueuedConnection &) {
        const VoucherFlow &flow = flowFor(input.type, input.contactId);
        const PayableType &type = PayableType::of(flow.kind);
        // The plan comes before the insert because the voucher's row stores what the plan left
        // over.
        const AllocationPlan plan = allocateAmount(openDocuments(flow.kind, input.contactId), input.amount);
        const QString now = stamp::nowLocal();
        const qint64 number = numbering::allocateNumber(QStringLiteral("voucher"));
        // The row is inserted before the payments, which need its id as their voucher_id.
        const qint64 id = QueryBuilder::table(QStringLiteral("vouchers"))
                              .insert({{"branch_id", isEmptyId(cashier.branchId) ? QVariant(1) : cashier.branchId},
                                       {"voucher_number", number},
                                       {"type", input.type},
                                       {"contact_id", input.contactId},
                                       {"payable_type", QString(storedText(flow.kind))},
                                       {"status", QString(storedText(VoucherStatus::Active))},
                                       {"amount", input.amount},
                                       {"unallocated_amount", plan.remaining},
                                       {"payment_method", input.paymentMethod},
                                       {"voucher_date", voucherDate(input.voucherDate)},
                                       {"reference", textOrNull(input.reference)},
                                       {"notes", textOrNull(input.notes)},
                                       {"shift_id", cashier.shiftId},
                                       {"cashier_id", cashier.id},
                                       {"cashier_name", cashier.name},
                                       {"created_at", now},
                                       {"updated_at", now}})
                              .lastInsertId;
        writeVoucherPayments(id, flow.kind, plan.allocations, input.contactId, input.paymentMethod, cashier, now);
        // The remainder moves the balance too: the whole amount counts.
        balance::adjustContactBalance(input.contactId, type.balanceSign * input.amount);
        return VoucherResult{id, int(plan.allocations.size()), plan.remaining};
    });
}

// Takes back what a voucher did to documents and balance and deletes its payments; the voucher's
// own row is left for the caller to update. For payments of 300 and 120 with 80 unallocated, the
// documents get 300 and 120 back, and the balance moves by 500 against the sign it was first moved
// with. paid_amount is held at zero or above.
void reverseVoucher(const SqlRow &voucher)
{
    QueryBuilder::transaction([&](QueuedConnection &db) {
        const QVariant voucherId = voucher.value("id");
        const QString now = stamp::nowLocal();
        // Read in full before the delete below, since these rows are the record of how much to
        // give back to which document.
        const SqlRows payments = db.select(
            QStringLiteral("SELECT id, payable_type, payable_id, amount FROM payments WHERE voucher_id = ? ORDER BY id"),
            {voucherId});
        double total = 0;
        for (const SqlRow &payment : payments) {
            const std::optional<DocumentKind> kind = documentKindOf(payment.text("payable_type"));
            if (!kind)
                continue;
            const PayableType &type = PayableType::of(*kind);
            const double amount = num::fromValue(payment.value("amount"));
            // A document deleted since simply has nothing to give back.
            db.execute(QStringLiteral("UPDATE %1 SET paid_amount = %2(0, COALESCE(paid_amount, 0) - ?), updated_at = ? "
                                      "WHERE id = ?")
                           .arg(type.table, maxFunction()),
                       {amount, now, payment.value("payable_id")});
            // Added even when the update above matched no document: the payment did move the
            // balance, whether or not its document still exists.
            total += type.balanceSign * amount;
        }
        db.execute(QStringLiteral("DELETE FROM payments WHERE voucher_id = ?"), {voucherId});
        // The unallocated part has no payment row and is taken from the voucher itself. Left out,
        // the example's balance would remain 80 off.
        if (const std::optional<DocumentKind> kind = documentKindOf(voucher.text("payable_type")))
            total += PayableType::of(*kind).balanceSign * num::fromValue(voucher.value("unallocated_amount"));
        balance::adjustContactBalance(voucher.value("contact_id"), -total);
    });
}

// Edits by undoing and redoing: the old effects are reversed, then the new input goes through the
// same flow, plan and writes as a new voucher. The contact and type may change, because the
// reversal works from the stored row and the rest from the input.
VoucherResult updateVoucher(const SqlRow &voucher, const VoucherInput &input, const QVariant &branchId)
{
    return QueryBuilder::transaction([&](QueuedConnection &) {
        // The stored row decides, not the copy a list held when the dialog opened.
        const SqlRow stored = storedVoucher(voucher.value("id"));
        if (stored.text("status") == storedText(VoucherStatus::Cancelled))
            throw AppError(QStringLiteral("A cancelled voucher cannot be edited"), QStringLiteral("VOUCHER_CANCELLED"));
        requireWritable(input);
        // Must come before openDocuments(). An invoice of 300 that this voucher had paid in full
        // is not in the list of open documents until its 300 is given back, so the edited voucher
        // could not settle it again.
        reverseVoucher(stored);
        const VoucherFlow &flow = flowFor(input.type, input.contactId);
        const PayableType &type = PayableType::of(flow.kind);
        const AllocationPlan plan = allocateAmount(openDocuments(flow.kind, input.contactId), input.amount);
        const QString now = stamp::nowLocal();
        // The number, the status, the branch and the cashier are not among the updated columns and
        // keep their stored values.
        QueryBuilder::table(QStringLiteral("vouchers"))
            .where("id", stored.value("id"))
            .update({{"type", input.type},
                     {"contact_id", input.contactId},
                     {"payable_type", QString(storedText(flow.kind))},
                     {"amount", input.amount},
                     {"unallocated_amount", plan.remaining},
                     {"payment_method", input.paymentMethod},
                     {"voucher_date", voucherDate(input.voucherDate)},
                     {"reference", textOrNull(input.reference)},
                     {"notes", textOrNull(input.notes)},
                     {"updated_at", now}});
        // The new payments stay under the cashier who made the voucher, not the one editing it. A
        // branch passed in takes precedence over the stored one.
        const PaymentCashier cashier{isEmptyId(branchId) ? stored.value("branch_id") : branchId, stored.value("cashier_id"),
                                     stored.value("cashier_name"), QVariant()};
        writeVoucherPayments(stored.toInt("id"), flow.kind, plan.allocations, input.contactId, input.paymentMethod, cashier,
                             now);
        balance::adjustContactBalance(input.contactId, type.balanceSign * input.amount);
        return VoucherResult{stored.toInt("id"), int(plan.allocations.size()), plan.remaining};
    });
}

// Keeps the voucher's row with the reason and the time, but not its payments, so
// voucherAllocations() returns an empty list for it afterwards.
void cancelVoucher(const SqlRow &voucher, const QString &reason)
{
    QueryBuilder::transaction([&](QueuedConnection &) {
        const SqlRow stored = storedVoucher(voucher.value("id"));
        // Besides the message, this guards the balance: a second reversal would find no payments
        // but would still take back the unallocated amount once more.
        if (stored.text("status") == storedText(VoucherStatus::Cancelled))
            throw AppError(QStringLiteral("This voucher is already cancelled"), QStringLiteral("VOUCHER_CANCELLED"));
        reverseVoucher(stored);
        const QString now = stamp::nowLocal();
        QueryBuilder::table(QStringLiteral("vouchers"))
            .where("id", stored.value("id"))
            .update({{"status", QString(storedText(VoucherStatus::Cancelled))},
                     {"cancel_reason", textOrNull(reason)},
                     {"cancelled_at", now},
                     {"updated_at", now}});
    });
}

// Returns what a voucher settled, in the order the payments were written. The kind is part of each
// join condition because ids repeat between tables: sale 7 and purchase 7 are different documents.
// The joins are outer ones, so a payment whose document was deleted still appears, with its amount
// and an empty number.
QList<SettledDocument> voucherAllocations(const QVariant &voucherId)
{
    // One read: each payment with the number columns of the document it settled, when that
    // document still exists.
    const SqlRows rows = QueryBuilder::open()->select(
        QStringLiteral("SELECT p.payable_type, p.payable_id, p.amount, "
                       "s.id AS sale_id, s.invoice_number AS sale_number, "
                       "sr.id AS sale_return_id, sr.return_number AS sale_return_number, "
                       "pu.id AS purchase_id, pu.invoice_number AS purchase_invoice, "
                       "pr.id AS purchase_return_id, pr.return_number AS purchase_return_number "
                       "FROM payments p "
                       "LEFT JOIN sales s ON p.payable_type = 'sale' AND s.id = p.payable_id "
                       "LEFT JOIN sale_returns sr ON p.payable_type = 'sale_return' AND sr.id = p.payable_id "
                       "LEFT JOIN purchases pu ON p.payable_type = 'purchase' AND pu.id = p.payable_id "
                       "LEFT JOIN purchase_returns pr ON p.payable_type = 'purchase_return' AND pr.id = p.payable_id "
                       "WHERE p.voucher_id = ? ORDER BY p.id ASC"),
        {voucherId});
    QList<SettledDocument> settled;
    settled.reserve(rows.size());
    for (const SqlRow &row : rows) {
        SettledDocument document{row.text("payable_type"), row.toInt("payable_id"), row.toDouble("amount"), {}};
        // A payment of an unknown kind stays in the list without a number.
        if (const std::optional<DocumentKind> kind = documentKindOf(document.payableType))
            document.docNumber = settledNumber(*kind, row);
        settled.append(document);
    }
    return settled;
}

// Money comes in on a receipt and goes out on other types; the payment method is passed on for
// ShiftTotals to place the amount.
ShiftTotals voucherCashEffect(const QString &type, const QString &paymentMethod, double amount)
{
    return ShiftTotals::cashEffect(type == QLatin1String("receipt") ? QStringLiteral("in") : QStringLiteral("out"),
                                   paymentMethod, amount);
}

// Reads the current row by id and throws when there is none, so callers need not test for an empty
// row. It reads the vouchers table alone, without the contact's names.
SqlRow storedVoucher(const QVariant &voucherId)
{
    const SqlRows rows = QueryBuilder::table(QStringLiteral("vouchers")).findById(voucherId);
    if (rows.isEmpty())
        throw AppError(QStringLiteral("Record not found"), QStringLiteral("NOT_FOUND"));
    return rows.first();
}

} // namespace vouchers
