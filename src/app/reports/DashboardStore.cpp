#include "app/reports/DashboardStore.h"

#include "app/catalog/StockBranch.h"
#include "app/catalog/StockQuantities.h"
#include "app/data/QueryBuilder.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/StoreRights.h"

#include <QHash>
#include <QLocale>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

DashboardStore::DashboardStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session) {}

bool DashboardStore::canListSales() const
{
    return m_session.auth().hasPermission(QStringLiteral("sales.list"));
}

std::optional<qint64> DashboardStore::branch() const
{
    return m_session.branches().scopedBranchId();
}

DashboardRead DashboardStore::read() const
{
    // Every figure of the home page goes through here: the page's own right opens them.
    StoreRights::require(m_session.auth(), QStringLiteral("home.view"));
    return DashboardRead(branch(), canListSales(), lowStockStatement());
}

QString DashboardStore::shownKey(const QDate &today) const
{
    const std::optional<qint64> b = branch();
    return QStringLiteral("%1|%2|%3").arg(dayText(today), b ? QString::number(*b) : QStringLiteral("all"),
                                          canListSales() ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<DashboardFigures> DashboardStore::lastShown(const QDate &today) const
{
    if (!m_lastShown || m_lastShownKey != shownKey(today))
        return std::nullopt;
    return m_lastShown;
}

void DashboardStore::keepShown(const QDate &today, const DashboardFigures &figures)
{
    m_lastShownKey = shownKey(today);
    m_lastShown = figures;
}

DashboardKpis DashboardStore::kpis(const QDate &today, const QDate &monthStart) const
{
    return read().kpis(today, monthStart);
}

SqlStatement DashboardStore::lowStockStatement() const
{
    // Stock of the active branch while branches are on, else of every branch; availability
    // follows the same switch (StockBranch::productBranchId). The products are picked from
    // idx_products_stock_alert and each one's stock summed from the ledger's covering index:
    // on a year's ledger that beats one grouped pass over the whole ledger joined back. The
    // database counts: a row a product would carry the whole catalogue over.
    const std::optional<qint64> b = branch();
    const QVariant stockBranch = b ? QVariant(*b) : QVariant(QString::fromLatin1(StockBranch::ALL_BRANCHES));
    QueryBuilder query = QueryBuilder::table("products as p");
    query.select("p.min_stock_level")
        .selectRaw(StockQuantities::stockQuantitySql(stockBranch, {QStringLiteral("p"), QStringLiteral("qty")}))
        .where("p.parent_id", QVariant())
        .where("p.is_active", 1)
        .where("p.allow_stock", 1)
        .where("p.min_stock_level", ">", 0);
    StockQuantities::joinBranchProducts(query);
    SqlStatement inner = query.toGet();
    return {QStringLiteral("SELECT COUNT(*) AS n FROM (%1) low WHERE low.qty <= low.min_stock_level").arg(inner.sql),
            inner.values};
}

QList<DashboardRecentSale> DashboardStore::latestCompletedSales(double limit) const
{
    return read().latestCompletedSales(limit);
}

QList<DashboardTopProduct> DashboardStore::topProducts(const QDate &monthStart, const QDate &today, int limit) const
{
    return read().topProducts(monthStart, today, limit);
}

QList<DashboardDay> DashboardStore::dailySales(const QDate &from, const QDate &to) const
{
    return read().dailySales(from, to);
}

QString DashboardStore::weekdayLabel(const QDate &day, const QString &locale)
{
    // Two letters of an Arabic weekday would be its article ("ال") for every day: Arabic
    // keeps the short name whole.
    if (locale == QLatin1String("ar"))
        return QLocale(QLocale::Arabic, QLocale::Egypt).dayName(day.dayOfWeek(), QLocale::ShortFormat);
    return QLocale(QLocale::English, QLocale::UnitedStates).dayName(day.dayOfWeek(), QLocale::ShortFormat).left(2);
}

QList<DashboardDay> DashboardStore::chartDays(const QList<DashboardDay> &totals, const QDate &today, const QString &locale)
{
    QHash<QString, DashboardDay> byDate;
    for (const DashboardDay &day : totals)
        byDate.insert(day.date, day);
    QList<DashboardDay> days;
    for (int back = 6; back >= 0; --back) {
        const QDate date = today.addDays(-back);
        DashboardDay day = byDate.value(dayText(date));
        day.date = dayText(date);
        day.dayLabel = weekdayLabel(date, locale);
        days.append(day);
    }
    return days;
}
