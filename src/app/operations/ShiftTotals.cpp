/*
 * Treats a shift's ten figures as an indexed vector, so that reading a row, subtracting and
 * testing for zero are plain loops.
 */
#include "app/operations/ShiftTotals.h"

#include "app/core/Numbers.h"

namespace {
// Must equal the number of names in columns() and of pointers in value(); all three change
// together.
constexpr int kCount = 10;
}

const QStringList &ShiftTotals::columns()
{
    static const QStringList names{"total_sales",     "total_sales_refunds", "cash_sales_total", "card_sales_total",
                                   "transfer_sales_total", "total_expenses", "total_purchases",
                                   "total_purchases_refunds", "cash_in", "cash_out"};
    return names;
}

// The cast only shares the field table; the result is a copy, so nothing is modified.
double ShiftTotals::value(int index) const
{
    return const_cast<ShiftTotals *>(this)->value(index);
}

// The order must match columns(), and the index must lie in 0 to 9, as it is not checked.
double &ShiftTotals::value(int index)
{
    double *fields[kCount] = {&totalSales,     &totalSalesRefunds, &cashSalesTotal,        &cardSalesTotal, &transferSalesTotal,
                              &totalExpenses,  &totalPurchases,    &totalPurchasesRefunds, &cashIn,         &cashOut};
    return *fields[index];
}

bool ShiftTotals::isZero() const
{
    for (int i = 0; i < kCount; ++i)
        if (value(i) != 0.0)
            return false;
    return true;
}

ShiftTotals ShiftTotals::fromRow(const SqlRow &shift)
{
    ShiftTotals totals;
    for (int i = 0; i < kCount; ++i)
        totals.value(i) = num::fromValue(shift.value(columns().at(i)));
    return totals;
}

// Any direction but "in" counts as cash out.
ShiftTotals ShiftTotals::cashEffect(const QString &direction, const QString &method, double amount)
{
    ShiftTotals effect;
    if (method != QLatin1String("cash") || amount == 0.0)
        return effect;
    (direction == QLatin1String("in") ? effect.cashIn : effect.cashOut) = amount;
    return effect;
}

ShiftTotals ShiftTotals::operator-(const ShiftTotals &other) const
{
    ShiftTotals result;
    for (int i = 0; i < kCount; ++i)
        result.value(i) = value(i) - other.value(i);
    return result;
}

// Gives the delta that undoes this one: cash out 40 becomes -40.
ShiftTotals ShiftTotals::operator-() const
{
    return ShiftTotals() - *this;
}
