#pragma once

#include "app/sheets/SheetConversion.h"

// The outcome of one import: rows inserted, rows skipped with their reasons (the sheet's
// own failures first, then the store's), links created and links left empty.
struct SheetImportSummary
{
    int inserted = 0;
    QList<SheetRowIssue> skipped;
    QList<SheetCreatedLink> created;
    QList<SheetRowWarning> warnings;

    bool nothing() const { return inserted == 0 && skipped.isEmpty(); }
};
