/*
 * Binds the names of the administration routes to the static create functions of their pages. Only
 * function addresses are handed over, so no page, store or table exists yet; each is built when
 * its create function is called with a session, a location and a parent widget.
 */
#include "app/admin/ui/AdminPages.h"

#include "app/admin/ui/BranchesPage.h"
#include "app/admin/ui/CompanySettingsPage.h"
#include "app/admin/ui/DigitalScalesPage.h"
#include "app/admin/ui/InvoiceOptionsPage.h"
#include "app/admin/ui/RolesPage.h"
#include "app/admin/ui/SystemSettingsPage.h"
#include "app/admin/ui/UsersPage.h"
#include "app/shell/Router.h"

void registerAdminPages()
{
    Router::registerPage(QStringLiteral("users.index"), &UsersPage::create);
    Router::registerPage(QStringLiteral("roles.index"), &RolesPage::create);
    Router::registerPage(QStringLiteral("branches.index"), &BranchesPage::create);
    Router::registerPage(QStringLiteral("digital-scales.index"), &DigitalScalesPage::create);
    Router::registerPage(QStringLiteral("invoice-options.index"), &InvoiceOptionsPage::create);
    Router::registerPage(QStringLiteral("settings.index"), &CompanySettingsPage::create);
    Router::registerPage(QStringLiteral("system-settings.index"), &SystemSettingsPage::create);
}
