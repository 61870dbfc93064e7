/*
 * Registers the dashboard under home.view and each report page under the ability in its catalog
 * entry, so each id in REPORT_IDS needs an entry.
 */
#include "app/reports/ui/ReportsRoutes.h"

#include "app/reports/ui/DashboardPage.h"
#include "app/reports/ui/ReportPage.h"
#include "app/reports/ReportCatalog.h"
#include "app/shell/Router.h"

void registerReportsPages()
{
    Router::registerPage(QStringLiteral("home"), {QStringLiteral("home.view")}, &DashboardPage::create);
    for (const QString &id : Router::REPORT_IDS())
        Router::registerPage(QStringLiteral("reports.") + id, {ReportCatalog::find(id)->ability}, &ReportPage::create);
}
