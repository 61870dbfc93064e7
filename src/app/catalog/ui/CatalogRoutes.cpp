/*
 * Registers the stock movement, product and master data pages, each route with its permission list
 * and the factory that creates the page.
 */
#include "app/catalog/ui/CatalogRoutes.h"

#include "app/catalog/MasterDataEntity.h"
#include "app/catalog/ui/MasterDataPage.h"
#include "app/catalog/ui/ProductsPage.h"
#include "app/catalog/ui/StockMovementsPage.h"
#include "app/shell/Router.h"

void registerCatalogPages()
{
    Router::registerPage(QStringLiteral("stock-movements.index"), {QStringLiteral("stock_movements.list")}, &StockMovementsPage::create);
    Router::registerPage(QStringLiteral("products.index"), {QStringLiteral("products.list")}, &ProductsPage::create);
    for (const MasterDataEntity &entity : MasterDataEntity::all()) {
        // The factory runs after this loop has ended, so it captures a copy of the key and looks
        // the entity up again.
        const QString key = entity.key;
        Router::registerPage(entity.route, {entity.permission(QStringLiteral("list"))}, [key](PageSession &session, const RouteLocation &, QWidget *parent) {
            return MasterDataPage::create(session, MasterDataEntity::byKey(key), parent);
        });
    }
}
