#pragma once

#include "app/data/DocumentKind.h"
#include "app/printing/PrintSettings.h"
#include "host/sql/SqlRow.h"

#include <QString>

#include <optional>

// The A4 review copy of a purchase (kind "purchase") or a purchase return (kind
// "purchase_return"): heading, number and date, the supplier, the lines, the totals and the
// notes, with every text from the data escaped. Not an invoice of the shop: its footer says
// so. A pure function.
class PurchaseDocument
{
public:
    struct Input
    {
        DocumentKind kind = DocumentKind::Purchase; // or a purchase return
        QString heading;  // translated; empty gives "Purchase" or "Purchase Return"
        SqlRow document;  // as findWithJoins reads it
        SqlRows items;    // as findItems reads them
    };

    static QString purchaseDocumentHtml(const Input &input, const PrintSettings &settings);
    // The number the document is shown by.
    static QString numberLabel(DocumentKind kind, const SqlRow &document);
};
