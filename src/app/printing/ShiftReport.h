#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// A shift as its report prints it: the shift's number, cashier and times, and its totals.
struct ShiftReport
{
    QVariant shiftNumber;
    QString cashierName;
    QVariant startTime;
    QVariant endTime;

    double totalSales = 0;
    double totalSalesRefunds = 0;
    double netSales = 0;
    double cashSalesTotal = 0;
    double cardSalesTotal = 0;
    double transferSalesTotal = 0;
    double totalExpenses = 0;
    double totalPurchases = 0;
    double openingBalance = 0;
    double cashIn = 0;
    double cashOut = 0;
    double cashInSafe = 0;
    std::optional<double> closingCash;       // when the cash was counted at closing
    std::optional<double> cashDifference;

    // "Cash Surplus" above 0.005, "Cash Shortage" below -0.005, else "Balanced" (keys).
    static QString differenceStatus(double difference);
};
