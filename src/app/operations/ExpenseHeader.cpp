#include "app/operations/ExpenseHeader.h"

ExpenseHeader ExpenseHeader::of(const SqlRow &row)
{
    ExpenseHeader header;
    header.id = row.toInt(QStringLiteral("id"));
    header.number = row.value(QStringLiteral("expense_number"));
    header.title = row.text(QStringLiteral("title"));
    header.categoryName = row.optionalText(QStringLiteral("category_name"));
    header.supplierName = row.optionalText(QStringLiteral("supplier_name"));
    header.supplierBusinessName = row.optionalText(QStringLiteral("supplier_business_name"));
    header.amount = row.toDouble(QStringLiteral("amount"));
    header.paymentMethod = row.text(QStringLiteral("payment_method"));
    header.expenseDate = row.text(QStringLiteral("expense_date"));
    header.reference = row.text(QStringLiteral("reference"));
    header.notes = row.text(QStringLiteral("notes"));
    header.createdAt = row.text(QStringLiteral("created_at"));
    header.updatedAt = row.text(QStringLiteral("updated_at"));
    return header;
}
