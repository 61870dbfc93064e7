/*
 * Gives the import a callback that saves product records through a ProductStore created for that
 * one call and copies the store's counts and skips into a SheetBulkResult.
 */
#include "app/sheets/ProductSheetImport.h"

#include "app/catalog/ProductStore.h"

SheetBulkImport ProductSheetImport::forSession(PageSession &session)
{
    // The session is captured by reference, so it must outlive the returned callback.
    return [&session](const QList<QVariantMap> &records) {
        ProductStore store(session);
        const ProductStore::BulkImportResult result = store.bulkImport(records, false);
        SheetBulkResult out;
        out.inserted = result.inserted;
        for (const ProductStore::BulkSkip &skip : result.skipped)
            out.skipped.append({skip.rowNumber, skip.reason});
        return out;
    };
}
