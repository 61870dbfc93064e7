#include "app/reports/ui/ReportsPages.h"

#include "app/reports/ui/DashboardPage.h"
#include "app/shell/Router.h"

void registerReportsPages()
{
    Router::registerPage(QStringLiteral("home"), &DashboardPage::create);
}
