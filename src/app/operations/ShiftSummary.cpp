#include "app/operations/ShiftSummary.h"

#include "app/core/Numbers.h"

ShiftSummary ShiftSummary::of(const SqlRow &shift)
{
    ShiftSummary summary;
    summary.openingBalance = num::fromValue(shift.value("opening_balance"));
    summary.totals = ShiftTotals::fromRow(shift);
    summary.netSales = num::fromValue(shift.value("net_sales"));
    summary.netPurchases = num::fromValue(shift.value("net_purchases"));
    summary.cashInSafe =
        summary.openingBalance + summary.totals.cashSalesTotal + summary.totals.cashIn - summary.totals.cashOut;
    const QVariant counted = shift.value("closing_cash");
    if (counted.isValid() && !counted.isNull() && !counted.toString().isEmpty()) {
        summary.closingCash = num::fromValue(counted);
        summary.cashDifference = *summary.closingCash - summary.cashInSafe;
    }
    return summary;
}
