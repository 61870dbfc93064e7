/*
 * Registers the category printers page with the router under its route name.
 */
#include "app/printing/ui/PrintingPages.h"

#include "app/printing/ui/CategoryPrintersPage.h"
#include "app/shell/Router.h"

void registerPrintingPages()
{
    Router::registerPage(QStringLiteral("category-printers.index"), &CategoryPrintersPage::create);
}
