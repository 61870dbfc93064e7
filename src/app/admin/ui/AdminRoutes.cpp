/*
 * Binds the administration routes to the permission names they ask for and to the create functions
 * of their pages. The three settings routes share settings.view, while the others name a list
 * permission of their own. BranchesPage, DigitalScalesPage and CompanySettingsPage pass the same
 * name to NoAccessPage::frame, so a changed permission has to change in both places.
 */
#include "app/admin/ui/AdminRoutes.h"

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
    Router::registerPage(QStringLiteral("users.index"), {QStringLiteral("users.list")}, &UsersPage::create);
    Router::registerPage(QStringLiteral("roles.index"), {QStringLiteral("roles.list")}, &RolesPage::create);
    Router::registerPage(QStringLiteral("branches.index"), {QStringLiteral("branches.list")}, &BranchesPage::create);
    Router::registerPage(QStringLiteral("digital-scales.index"), {QStringLiteral("digital_scales.list")}, &DigitalScalesPage::create);
    Router::registerPage(QStringLiteral("invoice-options.index"), {QStringLiteral("settings.view")}, &InvoiceOptionsPage::create);
    Router::registerPage(QStringLiteral("settings.index"), {QStringLiteral("settings.view")}, &CompanySettingsPage::create);
    Router::registerPage(QStringLiteral("system-settings.index"), {QStringLiteral("settings.view")}, &SystemSettingsPage::create);
}
