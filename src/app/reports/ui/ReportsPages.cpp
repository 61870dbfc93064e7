/*
 * Gives the router a create function for the home dashboard and one under "reports." plus each id
 * in REPORT_IDS.
 */
#include "app/reports/ui/ReportsPages.h"

#include "app/reports/ui/DashboardPage.h"
#include "app/reports/ui/ReportPage.h"
#include "app/shell/Router.h"

void registerReportsPages()
{
    Router::registerPage(QStringLiteral("home"), &DashboardPage::create);
    for (const QString &id : Router::REPORT_IDS())
        Router::registerPage(QStringLiteral("reports.") + id, &ReportPage::create);
}
