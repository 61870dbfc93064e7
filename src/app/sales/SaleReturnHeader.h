#pragma once

#include "app/data/DocumentTotals.h"
#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

// A sales return as the screens read it: the row of the returns list (SaleReturnStore), typed.
// The list's rows carry the customer's names and the sale's invoice number; a row from
// elsewhere may not, and then they are empty.
struct SaleReturnHeader
{
    qint64 id = 0;
    QVariant number;            // return_number: null until one is given
    QVariant saleInvoiceNumber; // null for a return without an invoice
    QString customerName;
    QString customerBusinessName;
    QString cashierName;
    QString paymentMethod;
    DocumentTotals totals;
    QString notes;
    QString returnDate; // stored date-times: empty when none
    QString createdAt;

    static SaleReturnHeader of(const SqlRow &row);

    bool hasSale() const { return !saleInvoiceNumber.isNull() && saleInvoiceNumber.isValid(); }
};
