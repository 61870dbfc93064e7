#pragma once

#include "app/data/SqlStatement.h"
#include "app/reports/DashboardFigures.h"

#include <QDate>
#include <QString>

#include <optional>

// The home page's reads, with what they take from the session (rights, the active branch,
// the availability rule of the low-stock count) fixed when made on the GUI thread. They
// then use nothing but the shared connection, so any thread may run them. Each range read
// starts from the documents of its days (the date indexes) and reaches the lines through
// their document; the month's best sellers are grouped by product alone and only the few
// shown are named.
class DashboardRead
{
public:
    DashboardRead(std::optional<qint64> branch, bool listSales, SqlStatement lowStock);

    DashboardKpis kpis(const QDate &today, const QDate &monthStart) const;
    QList<DashboardRecentSale> latestCompletedSales(double limit = 6) const;
    QList<DashboardTopProduct> topProducts(const QDate &monthStart, const QDate &today, int limit = 5) const;
    QList<DashboardDay> dailySales(const QDate &from, const QDate &to) const;

    // The page's figures for `today`: its month, the chart's seven days in `locale`.
    DashboardFigures run(const QDate &today, const QString &locale) const;

private:
    int lowStockCount() const;

    std::optional<qint64> m_branch;
    bool m_listSales = false;
    SqlStatement m_lowStock;
};
