#pragma once

#include "app/operations/ShiftTotals.h"

#include <optional>

// The figures of a shift as the shift screens and the shift report show them.
struct ShiftSummary
{
    double openingBalance = 0;
    ShiftTotals totals;
    double netSales = 0;
    double netPurchases = 0;
    // Opening balance + cash sales + cash in - cash out: what the drawer should hold.
    double cashInSafe = 0;
    std::optional<double> closingCash;
    // Counted minus expected; empty while not counted.
    std::optional<double> cashDifference;

    static ShiftSummary of(const SqlRow &shift);
    // The same shift with other totals: net figures, expected cash and difference follow.
    ShiftSummary withTotals(const ShiftTotals &other) const;
};
