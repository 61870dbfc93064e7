#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

#include <optional>

// How money documents move a contact's running balance. For a customer a positive balance
// is what the customer owes the shop; for a supplier what the shop owes the supplier.
// These helpers hold no state; every writer moves balances through them.
namespace balance {

// Amounts left open at or below this are nothing due (floating residue of sums).
inline constexpr double kNothingDue = 1e-6;

// The contact row, or nullopt for an empty id or no such row.
std::optional<SqlRow> findContact(const QVariant &contactId);

// Throws CreditLimitError when `newBalance` is above the contact's positive credit limit.
// No contact, or a limit of 0, empty or negative, never refuses; equal to the limit passes.
void assertCreditLimit(const std::optional<SqlRow> &contact, double newBalance);

// grand_total - paid_amount, empty as 0; not clamped.
double documentDue(const SqlRow &document);
// The part still open, never below 0 ("Due Total").
double amountDue(const SqlRow &document);

// What the document has added to its contact's balance: sale +due, received purchase +due
// (other statuses 0), sale and purchase returns -due, any other kind 0.
double balanceEffect(const SqlRow &document, const QString &kind);

// The contact's balance before this document, from the joined customer_balance or
// supplier_balance; nullopt without a contact or without the joined balance.
std::optional<double> previousBalance(const SqlRow &document, const QString &kind);

// balance = COALESCE(balance, 0) + delta in one statement, so queued adjustments all count.
// Runs nothing without a contact, for a delta of 0 or a delta that is not a finite number.
void adjustContactBalance(const QVariant &contactId, double delta);

} // namespace balance
