/*
 * Hands the product and contact pages a function each that builds their spreadsheet menu. The
 * functions run when a page calls them, with that page's own session and store, and the menu
 * becomes a child of the widget passed in.
 */
#include "app/sheets/ui/SheetsRoutes.h"

#include "app/catalog/ProductStore.h"
#include "app/catalog/ui/ProductsPage.h"
#include "app/contacts/ContactListStore.h"
#include "app/contacts/ui/ContactsPage.h"
#include "app/sheets/ContactSheetImport.h"
#include "app/sheets/ProductSheetImport.h"
#include "app/sheets/SheetListBinding.h"
#include "app/sheets/ui/ImportExportMenu.h"

void registerSheetsPages()
{
    ProductsPage::setToolbarExtension([](PageSession &session, ProductsPage &page) -> QWidget * {
        return new ImportExportMenu(session, QStringLiteral("products"),
                                    SheetListBinding::forList(page.productStore(), ProductSheetImport::forSession(session)),
                                    QStringLiteral("products.create"), QStringLiteral("products.view"), &page);
    });
    // One function serves the different contact pages: entity, contact type and both rights come
    // from the kind, so nothing here names a single page.
    ContactsPage::setImportExportFactory(
        [](PageSession &session, const ContactPageKind &kind, ContactListStore &store, QWidget *parent) -> QWidget * {
            return new ImportExportMenu(session, kind.entity,
                                        SheetListBinding::forList(store, ContactSheetImport::forType(session, kind.contactType)),
                                        kind.permission("create"), kind.permission("view"), parent);
        });
}
