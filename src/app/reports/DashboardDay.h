#pragma once

#include <QString>

// One day of the sales chart: the date ("yyyy-MM-dd"), its weekday label and its total of
// completed sales less the returns against a sale made that day.
struct DashboardDay
{
    QString date;
    QString dayLabel;
    double total = 0;
    int invoices = 0;
};
