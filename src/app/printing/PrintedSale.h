#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

// A sale (or a return passed as one) as its receipt prints it: the `sales` row with the
// names of its contact, cashier, table, delivery agent and shift.
struct PrintedSale
{
    QVariant invoiceNumber;
    QVariant invoiceDate;
    QVariant shiftNumber;           // null without a shift
    QString customerName;
    QString customerBusinessName;
    QString cashierName;
    QString tableName;
    QString deliveryName;
    QString paymentMethod;          // "" for a deferred sale
    double subtotal = 0;
    double taxTotal = 0;
    double discount = 0;
    double grandTotal = 0;
    double paidAmount = 0;
    // The row it was read from, with the contact's current balance joined in: the balance
    // rules read the contact and that balance from it.
    SqlRow row;

    static PrintedSale fromRow(const SqlRow &row);

    double amountDue() const { return grandTotal - paidAmount; }
};
