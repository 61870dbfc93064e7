/*
 * Returns a function that makes a new ContactStore on each call and copies its result into the
 * sheet's form. It refers to the session, which must outlive it.
 */
#include "app/sheets/ContactSheetImport.h"

#include "app/contacts/ContactStore.h"

SheetBulkImport ContactSheetImport::forType(PageSession &session, const QString &contactType)
{
    return [&session, contactType](const QList<QVariantMap> &records) {
        ContactStore store(session);
        store.setContactType(contactType);
        const ContactImportResult result = store.bulkImport(records, false);
        SheetBulkResult out;
        out.inserted = result.inserted;
        for (const ContactImportSkip &skip : result.skipped)
            out.skipped.append({skip.rowNumber, skip.reason});
        return out;
    };
}
