#pragma once

#include "app/sheets/SheetBulkImport.h"
#include "app/sheets/SheetListQuery.h"

#include <functional>

class ContactStore;
class ListStore;
class PageSession;

// How a spreadsheet menu meets the list page it sits on: the page's keyword and filters
// for the export, its store's bulkImport (run on a worker) and the refresh of its rows
// afterwards (on the page's thread).
struct SheetListBinding
{
    std::function<SheetListQuery()> query;
    SheetBulkImport bulkImport;
    std::function<void()> refresh;

    // A contact page: the store's type, keyword, active and date filters.
    static SheetListBinding forContacts(PageSession &session, ContactStore &store);
    // A page over a ListStore (its search and filters); reloads the store after an import.
    static SheetListBinding forList(ListStore &store, SheetBulkImport bulkImport);
};
