/*
 * Gives the router each page's route name, its list entry and a pointer to its create function; no
 * page is built here.
 */
#include "app/purchases/ui/PurchasesRoutes.h"

#include "app/purchases/ui/PurchaseReturnsPage.h"
#include "app/purchases/ui/PurchasesPage.h"
#include "app/shell/Router.h"

void registerPurchasesPages()
{
    Router::registerPage(QStringLiteral("purchases.index"), {QStringLiteral("purchases.list")}, &PurchasesPage::create);
    Router::registerPage(QStringLiteral("purchases-returns.index"), {QStringLiteral("purchases_returns.list")}, &PurchaseReturnsPage::create);
}
