/*
 * Fills the router's page table in two steps: first the pages that exist, then a placeholder for
 * each route that requires authentication, does not redirect and still has no page.
 */
#include "app/shell/ui/pages/ShellRoutes.h"

#include "app/shell/MenuModel.h"
#include "app/shell/Router.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/shell/ui/layout/PlaceholderPage.h"
#include "app/shell/ui/layout/TileMenuPage.h"
#include "app/shell/ui/onboarding/Welcome.h"
#include "app/shell/ui/pages/ForgotPassword.h"
#include "app/shell/ui/pages/Login.h"
#include "app/shell/ui/pages/Profile.h"
#include "app/shell/ui/pages/Register.h"

void registerShellPages()
{
    Router::registerNoAccessPage(&NoAccessPage::create);
    Router::registerPage(QStringLiteral("login"), {}, &Login::create);
    Router::registerPage(QStringLiteral("register"), {}, &Register::create);
    Router::registerPage(QStringLiteral("forgot-password"), {}, &ForgotPassword::create);
    Router::registerPage(QStringLiteral("profile"), {}, &Profile::create);
    Router::registerPage(QStringLiteral("welcome"), {}, &Welcome::create);
    Router::registerPage(QStringLiteral("menu.index"), {}, &TileMenuPage::create);
    // Must come after the registrations above: a route such as "profile" then already has a
    // factory and keeps its page. A placeholder gets the rights the menu model gives for its
    // route, while the pages above are registered with an empty set.
    for (const RouteDef &route : Router::routes()) {
        if (route.auth != RouteAuth::Required || !route.redirectTo.isEmpty())
            continue;
        if (!Router::pageFactory(route.name))
            Router::registerPage(route.name, MenuModel::rightsOf(route.name), &PlaceholderPage::create);
    }
}
