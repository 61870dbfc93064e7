#pragma once

#include "app/data/DocumentTotals.h"
#include "app/data/PurchaseStatus.h"
#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

// A purchase as the screens read it: the row of the purchases list (PurchaseListStore,
// PurchaseStore::findWithJoins), typed, as PurchaseLine is for writing. The list's rows carry
// the supplier's names; a row from elsewhere may not, and then they are empty.
struct PurchaseHeader
{
    qint64 id = 0;
    QVariant invoiceNumber; // the supplier's invoice number: null when none was typed
    QString status;         // as stored (PurchaseStatus)
    QVariant supplierId;    // null for a purchase without a supplier
    QString supplierName;
    QString supplierBusinessName;
    QString paymentMethod; // empty for a deferred purchase
    DocumentTotals totals;
    QString notes;
    QString purchaseDate; // stored date-times: empty when none
    QString createdAt;

    static PurchaseHeader of(const SqlRow &row);

    bool isReceived() const { return status == storedText(PurchaseStatus::Received); }
};

// A purchase return as the screens read it: the row of the purchase returns list
// (PurchaseReturnListStore, PurchaseReturnStore::findWithJoins), typed.
struct PurchaseReturnHeader
{
    qint64 id = 0;
    QVariant number; // return_number: null until one is given
    QString purchaseInvoiceNumber;
    QString supplierName;
    QString supplierBusinessName;
    QString cashierName;
    DocumentTotals totals;
    QString notes;
    QString returnDate; // stored date-times: empty when none
    QString createdAt;

    static PurchaseReturnHeader of(const SqlRow &row);
};
