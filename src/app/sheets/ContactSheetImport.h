#pragma once

#include "app/sheets/SheetBulkImport.h"

class PageSession;

// The bulkImport of a contact type, on a store object of its own so that the page's store
// (and the rows it shows) is only refreshed afterwards, on the page's thread.
class ContactSheetImport
{
public:
    static SheetBulkImport forType(PageSession &session, const QString &contactType);
};
