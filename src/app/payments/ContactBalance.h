#pragma once

#include "app/data/DocumentKind.h"
#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

#include <optional>

// How money documents move a contact's running balance. For a customer a positive balance
// is what the customer owes the shop; for a supplier what the shop owes the supplier.
// These helpers hold no state; every writer moves balances through them.
namespace balance {

// Half a unit of the last rounding digit (0.005 for 2 digits): totals are kept unrounded,
// so a document paid its rounded due may keep less than this open, which is nothing due.
double dueTolerance(int roundingDigits);
// The same for the shop's rounding_digits (2 without a session).
double dueTolerance();
// Whether `due` is anything to collect or to test against a credit limit: at least half a
// unit of the shop's last rounding digit.
bool isDue(double due);
// `due`, or 0 when it is nothing due by isDue.
double dueOrNothing(double due);

// The contact row, or nullopt for an empty id or no such row.
std::optional<SqlRow> findContact(const QVariant &contactId);

// Throws CreditLimitError when `newBalance` is above the contact's positive credit limit.
// No contact, or a limit of 0, empty or negative, never refuses; equal to the limit passes.
void assertCreditLimit(const std::optional<SqlRow> &contact, double newBalance);

// grand_total - paid_amount, empty as 0; not clamped.
double documentDue(const SqlRow &document);
// The part still open ("Due Total"): never below 0, and 0 for less than isDue counts.
double amountDue(const SqlRow &document);
// The same for a total and what was paid of it.
double amountDue(double grandTotal, double paidAmount);

// What the document has added to its contact's balance: sale +due, received purchase +due
// (other statuses 0), sale and purchase returns -due; for stored text of any other kind 0.
double balanceEffect(const SqlRow &document, DocumentKind kind);
double balanceEffect(const SqlRow &document, const QString &kind);

// The contact's balance before this document, from the joined customer_balance or
// supplier_balance; nullopt without a contact or without the joined balance.
std::optional<double> previousBalance(const SqlRow &document, DocumentKind kind);
std::optional<double> previousBalance(const SqlRow &document, const QString &kind);

// balance = COALESCE(balance, 0) + delta in one statement, so queued adjustments all count.
// Runs nothing without a contact, for a delta of 0 or a delta that is not a finite number.
void adjustContactBalance(const QVariant &contactId, double delta);

} // namespace balance
