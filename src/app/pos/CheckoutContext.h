#pragma once

#include "app/contacts/DocumentLocation.h"
#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

#include <functional>

class PageSession;
class ShiftStore;

// Who sells where, and the settings checkout reads. Taken from the page session once per
// checkout; tests fill it by hand.
struct CheckoutContext
{
    qint64 branchId = 1;
    QVariant cashierId;
    QVariant cashierName;
    bool allowEditInvoiceDate = false;
    bool allowRepresentatives = false;
    bool allowPartners = false;
    SqlRows marketers;                   // the till's marketers, with their commission columns
    ShiftStore *shift = nullptr;         // none: no shift is recorded
    std::function<double(double)> round; // money rounding; two digits when unset
    // Where the representative stands, read from the tracker before the transaction: a fix
    // is never waited for inside it. Four nulls for anyone else.
    DocumentLocation location;

    static CheckoutContext fromSession(PageSession &session);
};
