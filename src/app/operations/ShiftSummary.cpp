/*
 * Works out what the drawer should hold and how far the counted cash is from it, either from a
 * stored shift row or from a summary given new totals.
 */
#include "app/operations/ShiftSummary.h"

#include "app/core/Numbers.h"

namespace {

// Card and transfer sales are left out, as they never reach the drawer: 200 opening + 350 cash
// sales + 50 in - 80 out = 520.
double expectedCash(double openingBalance, const ShiftTotals &totals)
{
    return openingBalance + totals.cashSalesTotal + totals.cashIn - totals.cashOut;
}

} // namespace

// Net figures are taken from the row as stored, while withTotals derives them from its totals.
// Without a counted value both optionals stay empty.
ShiftSummary ShiftSummary::of(const SqlRow &shift)
{
    ShiftSummary summary;
    summary.openingBalance = num::fromValue(shift.value("opening_balance"));
    summary.totals = ShiftTotals::fromRow(shift);
    summary.netSales = num::fromValue(shift.value("net_sales"));
    summary.netPurchases = num::fromValue(shift.value("net_purchases"));
    summary.cashInSafe = expectedCash(summary.openingBalance, summary.totals);
    const QVariant counted = shift.value("closing_cash");
    if (counted.isValid() && !counted.isNull() && !counted.toString().isEmpty()) {
        summary.closingCash = num::fromValue(counted);
        summary.cashDifference = *summary.closingCash - summary.cashInSafe;
    }
    return summary;
}

ShiftSummary ShiftSummary::withTotals(const ShiftTotals &other) const
{
    ShiftSummary summary = *this;
    summary.totals = other;
    summary.netSales = other.netSales();
    summary.netPurchases = other.netPurchases();
    summary.cashInSafe = expectedCash(openingBalance, other);
    if (closingCash)
        summary.cashDifference = *closingCash - summary.cashInSafe;
    return summary;
}
