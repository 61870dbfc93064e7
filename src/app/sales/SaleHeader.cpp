/*
 * Turns a row of the sales list into a typed SaleHeader, column by column. The names of the
 * customer, delivery, marketer and table are read with optionalText, since a row from elsewhere
 * may lack them. The marketer and table ids go through idOf, and the money totals are left to
 * DocumentTotals.
 */
#include "app/sales/SaleHeader.h"

namespace {

// A null or invalid value becomes nullopt rather than 0, so a sale without a marketer or table
// cannot be taken for one that points at id 0.
std::optional<qint64> idOf(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? std::nullopt : std::optional<qint64>(value.toLongLong());
}

} // namespace

SaleHeader SaleHeader::of(const SqlRow &row)
{
    SaleHeader header;
    header.id = row.toInt(QStringLiteral("id"));
    header.number = row.value(QStringLiteral("invoice_number"));
    header.status = row.text(QStringLiteral("status"));
    header.customerName = row.optionalText(QStringLiteral("customer_name"));
    header.customerBusinessName = row.optionalText(QStringLiteral("customer_business_name"));
    header.customerMobile = row.optionalText(QStringLiteral("customer_mobile"));
    header.cashierName = row.text(QStringLiteral("cashier_name"));
    header.deliveryName = row.optionalText(QStringLiteral("delivery_name"));
    header.marketerId = idOf(row.value(QStringLiteral("marketer_id")));
    header.marketerName = row.optionalText(QStringLiteral("marketer_name"));
    header.marketerCommission = row.toDouble(QStringLiteral("marketer_commission"));
    header.paidMarketerCommission = row.toDouble(QStringLiteral("paid_marketer_commission"));
    header.tableId = idOf(row.value(QStringLiteral("table_id")));
    header.tableName = row.optionalText(QStringLiteral("table_name"));
    header.paymentMethod = row.text(QStringLiteral("payment_method"));
    header.totals = DocumentTotals::of(row);
    header.notes = row.text(QStringLiteral("notes"));
    header.invoiceDate = row.text(QStringLiteral("invoice_date"));
    header.createdAt = row.text(QStringLiteral("created_at"));
    return header;
}
