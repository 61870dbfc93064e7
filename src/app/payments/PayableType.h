#pragma once

#include <QList>
#include <QString>

// The money documents that take payments, and what a payment on each means: the table of
// the document, the column of its contact, whether the money comes in or goes out, and the
// factor by which a change of the paid amount moves the contact's balance.
struct PayableType
{
    QString kind;        // "sale", "purchase", "sale_return", "purchase_return"
    QString table;       // the document table
    QString contactKey;  // customer_id or supplier_id
    QString direction;   // "in" or "out"
    int balanceSign = 0; // -1 or +1

    // Every payable kind, in a fixed order.
    static const QList<PayableType> &all();
    // The entry of `kind`; throws AppError "Unknown payable type: <kind>" for anything else.
    static const PayableType &of(const QString &kind);
    static bool isPayable(const QString &kind);
};
