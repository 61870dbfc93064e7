#pragma once

#include "app/sheets/SheetConversion.h"

#include <functional>

// What an entity store's bulkImport answers: the rows inserted and those it skipped.
struct SheetBulkResult
{
    int inserted = 0;
    QList<SheetRowIssue> skipped;
};

// Saves converted records through the entity's store. It runs on a worker thread: it must
// not touch the page's widgets or the page's own store objects.
using SheetBulkImport = std::function<SheetBulkResult(const QList<QVariantMap> &records)>;
