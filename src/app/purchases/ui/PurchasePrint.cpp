/*
 * Reloads a purchase or purchase return by its id, turns it into HTML with its lines and the print
 * settings, and hands that to the print dispatcher in preview mode. DocumentKind decides which
 * store is read.
 */
#include "app/purchases/ui/PurchasePrint.h"

#include "app/printing/PrintDispatch.h"
#include "app/printing/PrintLayout.h"
#include "app/purchases/PurchaseDocument.h"
#include "app/purchases/PurchaseReturnStore.h"
#include "app/purchases/PurchaseStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ErrorToast.h"

void PurchasePrint::print(PageSession &session, DocumentKind kind, const SqlRow &document, const QString &heading)
{
    try {
        // Settings are loaded before PrintSettings copies from them. This sits inside the try, so
        // a failed load ends in the toast like any later failure.
        session.settings().load();
        const PrintSettings settings = PrintSettings::fromStore(session.settings());
        const bool isReturn = kind == DocumentKind::PurchaseReturn;
        const QVariant id = document.value("id");
        // The stored document with its joins, so a row from a stale page prints what is saved.
        const std::optional<SqlRow> stored = isReturn ? PurchaseReturnStore::findWithJoins(id) : PurchaseStore::findWithJoins(id);
        PurchaseDocument::Input input;
        input.kind = kind;
        input.heading = heading;
        // When the store finds no row for the id, the caller's row is printed instead; the lines
        // are still looked up by that id.
        input.document = stored.value_or(document);
        input.items = isReturn ? PurchaseReturnStore::findItems(id) : PurchaseStore::findItems(id);
        PrintLayout layout;
        layout.page = PageSetup{210, 297};
        layout.marginMm = 14;
        layout.documentName = PurchaseDocument::numberLabel(input.kind, input.document);
        PrintDispatch dispatch(session);
        dispatch.printDocument(PurchaseDocument::purchaseDocumentHtml(input, settings), settings, QStringLiteral("preview"),
                               layout);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}
