#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QStringList>

// The ten running totals of a shift, as a delta to add or as figures summed again.
struct ShiftTotals
{
    double totalSales = 0;
    double totalSalesRefunds = 0;
    double cashSalesTotal = 0;
    double cardSalesTotal = 0;
    double transferSalesTotal = 0;
    double totalExpenses = 0;
    double totalPurchases = 0;
    double totalPurchasesRefunds = 0;
    double cashIn = 0;
    double cashOut = 0;

    double netSales() const { return totalSales - totalSalesRefunds; }
    double netPurchases() const { return totalPurchases - totalPurchasesRefunds; }
    bool isZero() const;

    // The shifts columns in the order of the fields above.
    static const QStringList &columns();
    double value(int index) const;
    double &value(int index);
    // The totals held by a shifts row (empty as 0).
    static ShiftTotals fromRow(const SqlRow &shift);

    // The effect of money moving through the drawer: cash in for "in", cash out for "out",
    // only when the method is cash and the amount is not 0.
    static ShiftTotals cashEffect(const QString &direction, const QString &method, double amount);

    ShiftTotals operator-(const ShiftTotals &other) const;
    ShiftTotals operator-() const;
};
