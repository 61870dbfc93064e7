#pragma once

#include <QString>
#include <QVariant>

class SqlRow;

// A sale (or a return passed as one) as its receipt prints it: the `sales` row with the
// names of its contact, cashier, table, delivery agent and shift.
struct PrintedSale
{
    QVariant invoiceNumber;
    QVariant invoiceDate;
    QVariant shiftNumber;           // null without a shift
    QVariant contactId;             // customer (sale) or supplier; null without one
    QString customerName;
    QString customerBusinessName;
    QVariant contactBalance;        // null when unknown
    QString cashierName;
    QString tableName;
    QString deliveryName;
    QString paymentMethod;          // "" for a deferred sale
    double subtotal = 0;
    double taxTotal = 0;
    double discount = 0;
    double grandTotal = 0;
    double paidAmount = 0;

    static PrintedSale fromRow(const SqlRow &row);

    double amountDue() const { return grandTotal - paidAmount; }
};
