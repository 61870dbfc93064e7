#pragma once

#include "app/reports/DashboardDay.h"
#include "app/reports/DashboardKpis.h"
#include "app/reports/DashboardRecentSale.h"
#include "app/reports/DashboardFigures.h"
#include "app/reports/DashboardRead.h"
#include "app/reports/DashboardTopProduct.h"

#include <QDate>
#include <QList>
#include <QObject>

#include <optional>

class PageSession;

// The home page's figures, read with SQL on the shared connection. Every query is limited to
// the active branch while branches are on (scopedBranchId), to all branches otherwise. The
// sales lists and the chart need `sales.list`: without it they are empty; every read needs the
// home page's `home.view` (FORBIDDEN otherwise). read() takes what
// the reads need of the session on the calling (GUI) thread; the page runs it on a worker.
// The store keeps the figures last shown, so a return to the home page shows them at once.
class DashboardStore : public QObject
{
    Q_OBJECT
public:
    DashboardStore(PageSession &session, QObject *parent = nullptr);

    DashboardRead read() const;
    // The figures last shown for this branch, rights and day, if any.
    std::optional<DashboardFigures> lastShown(const QDate &today) const;
    void keepShown(const QDate &today, const DashboardFigures &figures);

    DashboardKpis kpis(const QDate &today, const QDate &monthStart) const;
    QList<DashboardRecentSale> latestCompletedSales(double limit = 6) const;
    QList<DashboardTopProduct> topProducts(const QDate &monthStart, const QDate &today, int limit = 5) const;
    // Per-day totals of the days that have sales or returns, ascending.
    QList<DashboardDay> dailySales(const QDate &from, const QDate &to) const;

    // The chart's seven days ending `today`, 0 for a day without documents; labels in the
    // interface language ("ar" or "en").
    static QList<DashboardDay> chartDays(const QList<DashboardDay> &totals, const QDate &today, const QString &locale);
    static QString weekdayLabel(const QDate &day, const QString &locale);

private:
    bool canListSales() const;
    std::optional<qint64> branch() const;
    SqlStatement lowStockStatement() const;

    PageSession &m_session;
    QString shownKey(const QDate &today) const;

    QString m_lastShownKey;
    std::optional<DashboardFigures> m_lastShown;
};
