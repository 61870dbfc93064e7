#pragma once

#include "app/data/DocumentTotals.h"
#include "app/data/SaleStatus.h"
#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

#include <optional>

// A sale as the screens read it: the row of the sales list (SaleRecords::findWithJoins), typed.
// The list's rows carry the customer's, the delivery's, the marketer's and the table's names; a
// row from elsewhere may not, and then they are empty.
struct SaleHeader
{
    qint64 id = 0;
    QVariant number; // invoice_number: null until one is given
    QString status;  // as stored (SaleStatus)
    QString customerName;
    QString customerBusinessName;
    QString customerMobile;
    QString cashierName;
    QString deliveryName;
    std::optional<qint64> marketerId;
    QString marketerName;
    double marketerCommission = 0;
    double paidMarketerCommission = 0;
    std::optional<qint64> tableId;
    QString tableName;
    QString paymentMethod;
    DocumentTotals totals;
    QString notes;
    QString invoiceDate; // stored date-times: empty when none
    QString createdAt;

    static SaleHeader of(const SqlRow &row);

    bool isCompleted() const { return status == storedText(SaleStatus::Completed); }
};
