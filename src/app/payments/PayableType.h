#pragma once

#include "app/data/DocumentKind.h"

#include <QList>
#include <QString>
#include <QStringView>

// The money documents that take payments, and what a payment on each means: the table of
// the document, the column of its contact, whether the money comes in or goes out, and the
// factor by which a change of the paid amount moves the contact's balance.
struct PayableType
{
    DocumentKind kind;
    QString table;       // the document table
    QString contactKey;  // customer_id or supplier_id
    QString direction;   // "in" or "out"
    int balanceSign = 0; // -1 or +1

    // Every payable kind, in a fixed order.
    static const QList<PayableType> &all();
    static const PayableType &of(DocumentKind kind);
    // The entry of the kind stored as `text` (payable_type); throws AppError
    // "Unknown payable type: <text>" for any other text.
    static const PayableType &ofStored(QStringView text);
};
