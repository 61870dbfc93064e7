/*
 * Turns the loosely typed rows of purchases and purchase returns into plain structs, field by
 * field. Both functions copy by column name, so a column renamed in a query must be renamed here
 * too, and both leave the amounts to DocumentTotals::of().
 */
#include "app/purchases/PurchaseHeader.h"

PurchaseHeader PurchaseHeader::of(const SqlRow &row)
{
    PurchaseHeader header;
    header.id = row.toInt(QStringLiteral("id"));
    // Kept as a QVariant rather than text, so that null can still be told from an empty string.
    header.invoiceNumber = row.value(QStringLiteral("invoice_number"));
    header.status = row.text(QStringLiteral("status"));
    header.supplierId = row.value(QStringLiteral("supplier_id"));
    header.supplierName = row.optionalText(QStringLiteral("supplier_name"));
    header.supplierBusinessName = row.optionalText(QStringLiteral("supplier_business_name"));
    header.paymentMethod = row.text(QStringLiteral("payment_method"));
    header.totals = DocumentTotals::of(row);
    header.notes = row.text(QStringLiteral("notes"));
    header.purchaseDate = row.text(QStringLiteral("purchase_date"));
    header.createdAt = row.text(QStringLiteral("created_at"));
    return header;
}

PurchaseReturnHeader PurchaseReturnHeader::of(const SqlRow &row)
{
    PurchaseReturnHeader header;
    header.id = row.toInt(QStringLiteral("id"));
    header.number = row.value(QStringLiteral("return_number"));
    // optionalText() is used for the joined names, which a row read by another query may lack.
    header.purchaseInvoiceNumber = row.optionalText(QStringLiteral("purchase_invoice_number"));
    header.supplierName = row.optionalText(QStringLiteral("supplier_name"));
    header.supplierBusinessName = row.optionalText(QStringLiteral("supplier_business_name"));
    header.cashierName = row.text(QStringLiteral("cashier_name"));
    header.totals = DocumentTotals::of(row);
    header.notes = row.text(QStringLiteral("notes"));
    header.returnDate = row.text(QStringLiteral("return_date"));
    header.createdAt = row.text(QStringLiteral("created_at"));
    return header;
}
