#pragma once

#include "app/shell/AuthStore.h"
#include "app/data/QueryBuilder.h"
#include "app/reports/DashboardStore.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportRunner.h"
#include "app/shell/BranchStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>

// The figures two engines must agree on for the same shop: a handful of reports over the
// last 30 and 365 days (row count, every total and the first page, as the report page reads
// them) and the home page's figures, each read through the program's own readers on the
// build's database. report_totals prints them for a SQLite file; the server's benchmark
// reads the same on the server and compares.
namespace reporttotals {

inline const QStringList &checkedReports()
{
    static const QStringList ids{QStringLiteral("product-sales"), QStringLiteral("profit"), QStringLiteral("current-stock"),
                                 QStringLiteral("low-stock"), QStringLiteral("daily-sales"), QStringLiteral("customer-due")};
    return ids;
}

// The shop's last day of sales, which stands for today.
inline QDate lastSaleDay()
{
    const SqlRows last = QueryBuilder::open()->select(QStringLiteral("SELECT MAX(invoice_date) AS d FROM sales"));
    return QDate::fromString(last.isEmpty() ? QString() : last.first().text("d").left(10), QStringLiteral("yyyy-MM-dd"));
}

// The report page's filters for the last `days` days ending `lastDay`, its default sort.
inline ReportFilters filters(const QString &id, const QDate &lastDay, int days)
{
    const ReportDefinition definition = ReportCatalog::definition(id, {});
    ReportFilters made;
    made.from = lastDay.addDays(1 - days);
    made.to = lastDay;
    made.sort = definition.sortDefault;
    made.ascending = definition.defaultDirFor(definition.sortDefault) == QLatin1String("asc");
    made.graceDays = 7;
    return made;
}

// A session signed in as the shop's owner on the build's database, as the home page has it.
inline std::unique_ptr<PageSession> signedInSession()
{
    LocalStorage::shared().clear();
    auto session = std::make_unique<PageSession>();
    session->openDatabase();
    session->settings().load();
    session->auth().login(QStringLiteral("admin"), QStringLiteral("secret1"));
    session->branches().loadForUser();
    return session;
}

inline QJsonObject reports(const QDate &lastDay)
{
    QJsonObject out;
    for (const int days : {30, 365}) {
        for (const QString &id : checkedReports()) {
            const ReportResult result = ReportRunner::loadReportPage(id, filters(id, lastDay, days), {10, 0, true});
            QJsonObject sums;
            for (auto it = result.aggregates.sums.cbegin(); it != result.aggregates.sums.cend(); ++it)
                sums.insert(it.key(), it.value());
            QJsonArray page;
            for (const ReportRow &row : result.data)
                page.append(QJsonObject::fromVariantMap(row));
            out.insert(QStringLiteral("%1 %2").arg(id).arg(days),
                       QJsonObject{{"count", result.total}, {"sums", sums}, {"page", page}});
        }
    }
    return out;
}

inline QJsonObject dashboard(const DashboardFigures &figures)
{
    const DashboardKpis &k = figures.kpis;
    QJsonArray recent, top, days;
    for (const DashboardRecentSale &sale : figures.recent)
        recent.append(QJsonObject{{"id", sale.id}, {"grandTotal", sale.grandTotal}, {"invoiceDate", sale.invoiceDate},
                                  {"customer", sale.customerName}});
    for (const DashboardTopProduct &product : figures.top)
        top.append(QJsonObject{{"productId", product.productId}, {"product", product.product}, {"qty", product.qty},
                               {"sales", product.sales}});
    for (const DashboardDay &day : figures.days)
        days.append(QJsonObject{{"date", day.date}, {"total", day.total}, {"invoices", day.invoices}});
    return {{"kpis", QJsonObject{{"todaySales", k.todaySales},
                                 {"todayInvoices", k.todayInvoices},
                                 {"todayReturns", k.todayReturns},
                                 {"todayProfit", k.todayProfit},
                                 {"monthSales", k.monthSales},
                                 {"monthInvoices", k.monthInvoices},
                                 {"lowStock", k.lowStock}}},
            {"recent", recent},
            {"top", top},
            {"days", days}};
}

// Every figure of the shop in the open database: {"lastDay", "reports", "dashboard"}.
inline QJsonObject collect(PageSession &session)
{
    const QDate lastDay = lastSaleDay();
    return {{"lastDay", lastDay.toString(QStringLiteral("yyyy-MM-dd"))},
            {"reports", reports(lastDay)},
            {"dashboard", dashboard(session.store<DashboardStore>().read().run(lastDay, QStringLiteral("en")))}};
}

// Where `actual` differs from `expected`: numbers by a cent or more, anything else at all,
// each named by its path. `largest` keeps the largest difference of numbers that agree.
inline void compare(const QString &path, const QJsonValue &expected, const QJsonValue &actual, QStringList &differences,
                    double &largest)
{
    if (expected.isDouble() && actual.isDouble()) {
        const double gap = std::abs(expected.toDouble() - actual.toDouble());
        if (!(gap < 0.005))
            differences << QStringLiteral("%1: %2 against %3").arg(path).arg(expected.toDouble(), 0, 'f', 4).arg(actual.toDouble(), 0, 'f', 4);
        else
            largest = std::max(largest, gap);
    } else if (expected.isObject() && actual.isObject()) {
        const QJsonObject a = expected.toObject(), b = actual.toObject();
        QStringList keys = a.keys() + b.keys();
        keys.removeDuplicates();
        for (const QString &key : keys)
            compare(path + QLatin1Char('/') + key, a.value(key), b.value(key), differences, largest);
    } else if (expected.isArray() && actual.isArray()) {
        const QJsonArray a = expected.toArray(), b = actual.toArray();
        if (a.size() != b.size())
            differences << QStringLiteral("%1: %2 entries against %3").arg(path).arg(a.size()).arg(b.size());
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            compare(QStringLiteral("%1[%2]").arg(path).arg(i), a.at(i), b.at(i), differences, largest);
    } else if (expected != actual) {
        differences << QStringLiteral("%1: %2 against %3").arg(path, expected.toVariant().toString(), actual.toVariant().toString());
    }
}

} // namespace reporttotals
