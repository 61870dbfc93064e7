#pragma once

#include "app/printing/PrintedSale.h"
#include "app/printing/TicketRouting.h"

#include <QString>

// The order ticket of one kitchen printer: the store name, the sale's number, date, time
// and cashier, then the lines of each category with their quantities and modifiers. No
// prices, totals, customer or payment. A pure function.
class KitchenTicketDocument
{
public:
    static QString build(const PrintedSale &sale, const QList<TicketRouting::Group> &groups, const QString &design,
                         const QString &storeName);
};
