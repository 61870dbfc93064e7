/*
 * Records, changes and removes payments on money documents, keeping the payment row, the
 * document's paid amount and the contact's balance in step. Each of these three operations opens a
 * transaction, re-reads the document, and when a payment already exists re-reads and checks that
 * too. It then writes the payment row and passes the difference to one shared step that moves the
 * other two figures. The kind table supplies the table name, contact column, direction and sign,
 * so one path serves sales, purchases and returns. The remaining functions list, find or bulk
 * delete payment rows without moving any totals.
 */
#include "app/payments/DocumentPayments.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/PayableType.h"
#include "app/data/DbDriver.h"

#include <algorithm>

namespace payments {

namespace {

// Stores an empty method or note as NULL rather than as empty text.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The document as it stands inside the transaction: id, totals and contact.
SqlRow freshDocument(QueuedConnection &db, const PayableType &type, const QVariant &id)
{
    // Table and contact column come from the fixed kind table, never from input.
    const SqlRows rows = db.select(QStringLiteral("SELECT id, grand_total, paid_amount, %1 AS contact_id FROM %2 WHERE id = ?")
                                       .arg(type.contactKey, type.table),
                                   {id});
    if (rows.isEmpty())
        throw AppError(QStringLiteral("Record not found"), QStringLiteral("NOT_FOUND"));
    return rows.first();
}

// The payment as stored, checked to belong to the document and not to a voucher.
SqlRow ownPayment(QueuedConnection &db, const PayableType &type, const QVariant &documentId, const SqlRow &payment)
{
    // The caller's row supplies only the id; amount, owner and voucher are taken from the stored
    // row, so an outdated copy on a screen cannot skew the figures.
    const SqlRows rows = db.select(QStringLiteral("SELECT * FROM payments WHERE id = ?"), {payment.value("id")});
    // Both the type and the id are compared, because a sale and a purchase can share the same id
    // in their own tables.
    if (rows.isEmpty() || rows.first().text("payable_type") != storedText(type.kind) ||
        rows.first().toInt("payable_id") != documentId.toLongLong())
        throw AppError(QStringLiteral("Record not found"), QStringLiteral("NOT_FOUND"));
    if (!rows.first().isNull("voucher_id"))
        throw AppError(QStringLiteral("Managed by its voucher from the Vouchers page"),
                       QStringLiteral("PAYMENT_BY_VOUCHER"));
    return rows.first();
}

// Moves the document's paid amount by `change` (kept within 0..grand total) and the
// contact's balance by the kind's sign times the change. Returns the new paid amount.
double applyPaidChange(QueuedConnection &db, const PayableType &type, const SqlRow &document, double change,
                       const QString &now)
{
    const double total = num::fromValue(document.value("grand_total"));
    const double paid = num::fromValue(document.value("paid_amount"));
    // In MySQL MAX and MIN are aggregates only, so picking between two values there needs GREATEST
    // and LEAST.
    const bool mysql = dbDialect() == SqlDialect::Mysql;
    // With a total of 100 and 80 paid, a change of +30 stores 100 and a change of -90 stores 0.
    // The sum is done in SQL on the current column value, not on the figure read earlier.
    db.execute(QStringLiteral("UPDATE %1 SET paid_amount = %2(0, %3(COALESCE(grand_total, 0), "
                              "COALESCE(paid_amount, 0) + ?)), updated_at = ? WHERE id = ?")
                   .arg(type.table, mysql ? QStringLiteral("GREATEST") : QStringLiteral("MAX"),
                        mysql ? QStringLiteral("LEAST") : QStringLiteral("MIN")),
               {change, now, document.value("id")});
    // The sign comes from the kind: 30 paid on a sale moves the customer's balance by -30, and
    // removing that payment moves it by +30.
    balance::adjustContactBalance(document.value("contact_id"), type.balanceSign * change);
    // Repeats the SQL clamp on the figures read in this transaction, which saves reading the
    // document again; the two formulas must stay the same.
    return std::max(0.0, std::min(total, paid + change));
}

} // namespace

PaymentResult addPayment(DocumentKind kind, const SqlRow &document, double amount, const QString &paymentMethod,
                         const QString &notes, const PaymentCashier &cashier)
{
    const PayableType &type = PayableType::of(kind);
    return QueryBuilder::transaction([&](QueuedConnection &db) {
        const SqlRow fresh = freshDocument(db, type, document.value("id"));
        const double due = balance::amountDue(fresh);
        // With 60 due, an amount of 100 is recorded as 60. A negative amount, or a document with
        // nothing due, becomes 0 and is refused below before anything is written.
        const double recorded = due > 0 ? std::clamp(amount, 0.0, due) : 0.0;
        if (!(recorded > 0))
            throw AppError(QStringLiteral("Nothing due to pay"), QStringLiteral("NOTHING_DUE"));
        // One timestamp serves the payment and the document, so their times match exactly.
        const QString now = stamp::nowLocal();
        const qint64 id = QueryBuilder::table(QStringLiteral("payments"))
                              .insert({{"branch_id", cashier.branchId.isNull() || !cashier.branchId.isValid() ? QVariant(1) : cashier.branchId},
                                       {"payable_type", QString(storedText(type.kind))},
                                       {"payable_id", fresh.value("id")},
                                       {"contact_id", fresh.value("contact_id")},
                                       {"direction", type.direction},
                                       {"amount", recorded},
                                       {"payment_method", textOrNull(paymentMethod)},
                                       {"notes", textOrNull(notes)},
                                       {"shift_id", cashier.shiftId},
                                       {"cashier_id", cashier.id},
                                       {"cashier_name", cashier.name},
                                       {"paid_at", now},
                                       {"created_at", now},
                                       {"updated_at", now}})
                              .lastInsertId;
        // Passes on the recorded amount, not the requested one, so the paid amount and the balance
        // move by exactly what the payment row holds.
        return PaymentResult{id, applyPaidChange(db, type, fresh, recorded, now), recorded};
    });
}

PaymentResult updatePayment(DocumentKind kind, const SqlRow &document, const SqlRow &payment, double amount,
                            const QString &paymentMethod, const QString &notes)
{
    const PayableType &type = PayableType::of(kind);
    return QueryBuilder::transaction([&](QueuedConnection &db) {
        const SqlRow fresh = freshDocument(db, type, document.value("id"));
        const SqlRow stored = ownPayment(db, type, fresh.value("id"), payment);
        const double old = num::fromValue(stored.value("amount"));
        // The payment's own amount is already inside paid_amount, so it is added back. With a
        // total of 100 and 70 paid, 30 of it by this payment, the ceiling is 30 + 30 = 60.
        const double ceiling = balance::amountDue(fresh) + old;
        // The inner max keeps the upper bound from falling below 0, since std::clamp requires its
        // bounds in order.
        const double recorded = std::clamp(amount, 0.0, std::max(0.0, ceiling));
        if (!(recorded > 0))
            throw AppError(QStringLiteral("Amount must be greater than zero"), QStringLiteral("AMOUNT_NOT_POSITIVE"));
        const QString now = stamp::nowLocal();
        QueryBuilder::table(QStringLiteral("payments"))
            .where("id", stored.value("id"))
            .update({{"amount", recorded},
                     {"payment_method", textOrNull(paymentMethod)},
                     {"notes", textOrNull(notes)},
                     {"updated_at", now}});
        // Only the difference is applied: raising a payment from 30 to 50 adds 20 to the paid
        // amount, and lowering it to 10 takes 20 away.
        return PaymentResult{stored.toInt("id"), applyPaidChange(db, type, fresh, recorded - old, now), recorded};
    });
}

double removePayment(DocumentKind kind, const SqlRow &document, const SqlRow &payment)
{
    const PayableType &type = PayableType::of(kind);
    return QueryBuilder::transaction([&](QueuedConnection &db) {
        const SqlRow fresh = freshDocument(db, type, document.value("id"));
        const SqlRow stored = ownPayment(db, type, fresh.value("id"), payment);
        QueryBuilder::table(QStringLiteral("payments")).where("id", stored.value("id")).destroy();
        // Undoes the amount stored in the row, read before it was deleted. Passing it negated
        // reverses both the paid amount and the balance.
        return applyPaidChange(db, type, fresh, -num::fromValue(stored.value("amount")), stamp::nowLocal());
    });
}

// Deletes the rows only, including those made by a voucher. The document's paid amount and the
// contact's balance are not moved here.
void deletePayments(DocumentKind kind, const QVariant &documentId)
{
    const PayableType &type = PayableType::of(kind);
    QueryBuilder::table(QStringLiteral("payments"))
        .where("payable_type", QString(storedText(type.kind)))
        .where("payable_id", documentId)
        .destroy();
}

SqlRows listPayments(DocumentKind kind, const QVariant &documentId)
{
    const PayableType &type = PayableType::of(kind);
    return QueryBuilder::table(QStringLiteral("payments as p"))
        .select({QStringLiteral("p.*"), QStringLiteral("v.voucher_number AS voucher_number"),
                 QStringLiteral("v.type AS voucher_type")})
        .leftJoin(QStringLiteral("vouchers as v"), "v.id", "=", "p.voucher_id")
        .where("p.payable_type", QString(storedText(type.kind)))
        .where("p.payable_id", documentId)
        .orderByDesc("p.id")
        .get();
}

SqlRow findPayment(const QVariant &paymentId)
{
    const SqlRows rows = QueryBuilder::table(QStringLiteral("payments")).findById(paymentId);
    return rows.isEmpty() ? SqlRow() : rows.first();
}

} // namespace payments
