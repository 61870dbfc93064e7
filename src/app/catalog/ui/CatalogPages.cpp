/*
 * Registers the factory of the stock movements page with the router.
 */
#include "app/catalog/ui/CatalogPages.h"

#include "app/catalog/ui/StockMovementsPage.h"
#include "app/shell/Router.h"

void registerCatalogPages()
{
    Router::registerPage(QStringLiteral("stock-movements.index"), &StockMovementsPage::create);
}
