/*
 * Registers both list pages by route name, permission list and factory function, then installs
 * RefundDialog::openSale as the function the till opens refunds with.
 */
#include "app/sales/ui/SalesRoutes.h"

#include "app/pos/ui/TillRefundOpener.h"
#include "app/sales/ui/RefundDialog.h"
#include "app/sales/ui/SalesPage.h"
#include "app/sales/ui/SalesReturnsPage.h"
#include "app/shell/Router.h"

void registerSalesPages()
{
    Router::registerPage(QStringLiteral("sales.index"), {QStringLiteral("sales.list")}, &SalesPage::create);
    Router::registerPage(QStringLiteral("sales-returns.index"), {QStringLiteral("sales_returns.list")}, &SalesReturnsPage::create);
    TillRefundOpener::install(&RefundDialog::openSale);
}
