/*
 * Turns one row of the vouchers list into a typed value, field by field, without checking or
 * changing the contents. The number and the contact id stay variants, so a null remains distinct
 * from zero.
 */
#include "app/vouchers/VoucherHeader.h"

VoucherHeader VoucherHeader::of(const SqlRow &row)
{
    VoucherHeader header;
    header.id = row.toInt(QStringLiteral("id"));
    header.number = row.value(QStringLiteral("voucher_number"));
    header.type = row.text(QStringLiteral("type"));
    header.status = row.text(QStringLiteral("status"));
    header.payableType = row.text(QStringLiteral("payable_type"));
    header.contactId = row.value(QStringLiteral("contact_id"));
    // The contact's names do not belong to the vouchers table itself and may be absent from a row,
    // so they are read as optional columns, unlike the plain text fields around them.
    header.contactName = row.optionalText(QStringLiteral("contact_name"));
    header.contactBusinessName = row.optionalText(QStringLiteral("contact_business_name"));
    header.amount = row.toDouble(QStringLiteral("amount"));
    header.unallocatedAmount = row.toDouble(QStringLiteral("unallocated_amount"));
    header.paymentMethod = row.text(QStringLiteral("payment_method"));
    header.voucherDate = row.text(QStringLiteral("voucher_date"));
    header.reference = row.text(QStringLiteral("reference"));
    header.notes = row.text(QStringLiteral("notes"));
    header.cashierName = row.text(QStringLiteral("cashier_name"));
    header.cancelReason = row.text(QStringLiteral("cancel_reason"));
    header.cancelledAt = row.text(QStringLiteral("cancelled_at"));
    header.createdAt = row.text(QStringLiteral("created_at"));
    header.updatedAt = row.text(QStringLiteral("updated_at"));
    return header;
}
