#pragma once

#include "app/reports/DashboardDay.h"
#include "app/reports/DashboardKpis.h"
#include "app/reports/DashboardRecentSale.h"
#include "app/reports/DashboardTopProduct.h"

#include <QList>

// Everything the home page shows of the shop's documents, read in one go.
struct DashboardFigures
{
    DashboardKpis kpis;
    QList<DashboardRecentSale> recent;
    QList<DashboardTopProduct> top;
    QList<DashboardDay> days; // the chart's seven days
};
