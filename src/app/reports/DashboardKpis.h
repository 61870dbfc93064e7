#pragma once

// The key figures of the dashboard: today's and this month's sales net of the returns made
// against a sale, today's profit after costs and expenses, and the number of low products.
struct DashboardKpis
{
    double todaySales = 0;
    int todayInvoices = 0;
    double todayReturns = 0;
    double todayProfit = 0;
    double monthSales = 0;
    int monthInvoices = 0;
    int lowStock = 0;
};
