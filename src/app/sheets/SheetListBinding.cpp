/*
 * Supplies the callbacks that tie a spreadsheet menu to the store behind a list page. The query
 * and refresh callbacks hold the store through a QPointer, so one that outlives the store gives an
 * empty query or does nothing. Both refresh by calling paginate().
 */
#include "app/sheets/SheetListBinding.h"

#include "app/contacts/ContactStore.h"
#include "app/shell/ListStore.h"
#include "app/sheets/ContactSheetImport.h"

#include <QPointer>

SheetListBinding SheetListBinding::forContacts(PageSession &session, ContactStore &store)
{
    QPointer<ContactStore> guarded(&store);
    SheetListBinding binding;
    binding.query = [guarded] {
        SheetListQuery shown;
        if (guarded) {
            shown.search = guarded->list().search;
            // The contact store keeps these as separate fields, so they are gathered here under
            // the names the export looks them up by.
            shown.filters = {{"is_active", guarded->list().isActive}, {"date_range", guarded->list().dateRange}};
        }
        return shown;
    };
    binding.bulkImport = ContactSheetImport::forType(session, store.contactType());
    binding.refresh = [guarded] {
        if (guarded)
            guarded->paginate();
    };
    return binding;
}

SheetListBinding SheetListBinding::forList(ListStore &store, SheetBulkImport bulkImport)
{
    QPointer<ListStore> guarded(&store);
    SheetListBinding binding;
    binding.query = [guarded] {
        return guarded ? SheetListQuery{guarded->search(), guarded->filters()} : SheetListQuery{};
    };
    binding.bulkImport = std::move(bulkImport);
    binding.refresh = [guarded] {
        if (guarded)
            guarded->paginate();
    };
    return binding;
}
