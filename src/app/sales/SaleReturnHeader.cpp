/*
 * Maps a row of the returns list to a typed SaleReturnHeader, field by field, with the customer's
 * names and the invoice number read as optional columns and the money left to DocumentTotals.
 */
#include "app/sales/SaleReturnHeader.h"

SaleReturnHeader SaleReturnHeader::of(const SqlRow &row)
{
    SaleReturnHeader header;
    header.id = row.toInt(QStringLiteral("id"));
    header.number = row.value(QStringLiteral("return_number"));
    // Kept as a QVariant, because hasSale() knows a return without an invoice by this value being
    // null.
    header.saleInvoiceNumber = row.optional(QStringLiteral("sale_invoice_number"));
    header.customerName = row.optionalText(QStringLiteral("customer_name"));
    header.customerBusinessName = row.optionalText(QStringLiteral("customer_business_name"));
    header.cashierName = row.text(QStringLiteral("cashier_name"));
    header.paymentMethod = row.text(QStringLiteral("payment_method"));
    header.totals = DocumentTotals::of(row);
    header.notes = row.text(QStringLiteral("notes"));
    header.returnDate = row.text(QStringLiteral("return_date"));
    header.createdAt = row.text(QStringLiteral("created_at"));
    return header;
}
