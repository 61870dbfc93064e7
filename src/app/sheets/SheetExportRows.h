#pragma once

#include "app/sheets/SheetEntity.h"
#include "app/sheets/SheetListQuery.h"

#include "host/sql/SqlRow.h"

// The rows an export writes, newest first, with the page's keyword and filters.
// Products: single products without a parent available in the active branch, with the
// names of their links and their stock in the active branch (the offer filter does not
// apply). Contacts: those of the entity's type.
class SheetExportRows
{
public:
    static SqlRows rows(const SheetEntity &entity, const SheetListQuery &query);
};
