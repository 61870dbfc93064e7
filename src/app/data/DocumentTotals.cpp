#include "app/data/DocumentTotals.h"

DocumentTotals DocumentTotals::of(const SqlRow &row)
{
    DocumentTotals totals;
    totals.subtotal = row.toDouble(QStringLiteral("subtotal"));
    totals.taxTotal = row.toDouble(QStringLiteral("tax_total"));
    totals.discount = row.toDouble(QStringLiteral("discount"));
    totals.grandTotal = row.toDouble(QStringLiteral("grand_total"));
    totals.paidAmount = row.toDouble(QStringLiteral("paid_amount"));
    return totals;
}
