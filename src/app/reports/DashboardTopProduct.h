#pragma once

#include <QString>

// A best seller of the month: quantity in base units and sales net of returns.
struct DashboardTopProduct
{
    qint64 productId = 0;
    QString product;
    double qty = 0;
    double sales = 0;
};
