#pragma once

#include "app/data/DocumentKind.h"
#include "host/sql/SqlRow.h"

#include <QString>

class PageSession;

// Prints a purchase or a purchase return as its A4 review copy through the print dialog
// (A4, 14 mm margins, the number as the job's name). A failure shows an error toast.
class PurchasePrint
{
public:
    static void print(PageSession &session, DocumentKind kind, const SqlRow &document, const QString &heading);
};
