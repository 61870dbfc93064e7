#include "app/printing/PrintedSale.h"

#include "host/sql/SqlRow.h"

PrintedSale PrintedSale::fromRow(const SqlRow &row)
{
    PrintedSale sale;
    // One reader serves the rows of sales and of returns: a return has no invoice number,
    // shift number, table or delivery of its own.
    sale.invoiceNumber = row.optional(QStringLiteral("invoice_number"));
    sale.invoiceDate = row.optional(QStringLiteral("invoice_date"));
    sale.shiftNumber = row.optional(QStringLiteral("shift_number"));
    sale.customerName = row.text(QStringLiteral("customer_name"));
    sale.customerBusinessName = row.text(QStringLiteral("customer_business_name"));
    sale.cashierName = row.text(QStringLiteral("cashier_name"));
    sale.tableName = row.optionalText(QStringLiteral("table_name"));
    sale.deliveryName = row.optionalText(QStringLiteral("delivery_name"));
    sale.paymentMethod = row.text(QStringLiteral("payment_method"));
    sale.subtotal = row.toDouble(QStringLiteral("subtotal"));
    sale.taxTotal = row.toDouble(QStringLiteral("tax_total"));
    sale.discount = row.toDouble(QStringLiteral("discount"));
    sale.grandTotal = row.toDouble(QStringLiteral("grand_total"));
    sale.paidAmount = row.toDouble(QStringLiteral("paid_amount"));
    sale.row = row;
    return sale;
}
