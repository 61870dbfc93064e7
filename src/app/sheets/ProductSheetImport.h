#pragma once

#include "app/sheets/SheetBulkImport.h"

class PageSession;

// The products' bulkImport, on a store object of its own so that the page's store (and the
// rows it shows) is only refreshed afterwards, on the page's thread.
class ProductSheetImport
{
public:
    static SheetBulkImport forSession(PageSession &session);
};
