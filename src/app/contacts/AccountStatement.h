#pragma once

#include "host/sql/SqlRow.h"

#include <QList>
#include <QString>
#include <QVariant>

// One line of what changes a contact's balance, as read from the documents: `raise`
// increases the balance (what a customer owes us, what we owe a supplier), `reduce` lowers
// it. `title` is a message key ("Sales Invoice", "Payment"...) except for a voucher's money
// on account, whose title is composed in the interface language.
struct StatementEntry
{
    int sequence = 0;
    QString date; // as stored
    QString title;
    QString number;
    double raise = 0;
    double reduce = 0;
};

// A row of the statement: for a customer debit is what raised the balance, for a supplier
// what lowered it.
struct StatementRow
{
    QString date;
    QString title;
    QString number;
    double debit = 0;
    double credit = 0;
    double balance = 0;
};

// The period of a statement as dateRangeFilter gives it: `from` "yyyy-MM-dd", `to`
// "yyyy-MM-dd 23:59:59"; empty for no bound.
struct StatementRange
{
    QString from;
    QString to;
};

struct AccountStatement
{
    SqlRow contact;
    bool isSupplier = false;
    double previousBalance = 0;
    QList<StatementRow> rows;
    double totalDebit = 0;
    double totalCredit = 0;
    double closingBalance = 0;
};

struct StatementLedgerOptions
{
    double openingBalance = 0;
    QString from;
    QString to;
    bool isSupplier = false;
};

// The account statement of one customer or supplier: every completed sale (received
// purchase), every return, every payment and the vouchers' money on account, oldest first,
// with a running balance from the opening balance. What lies before the period folds into
// the previous balance.
namespace statement {

// Throws AppError "Contact not found" for an unknown id; database failures reach the caller.
AccountStatement buildAccountStatement(const QVariant &contactId, const StatementRange &range = {});
// The contact's entries in the order they are read (documents, returns, payments, vouchers).
QList<StatementEntry> accountStatementEntries(const SqlRow &contact);
AccountStatement accountStatementLedger(QList<StatementEntry> entries, const StatementLedgerOptions &options);

} // namespace statement
