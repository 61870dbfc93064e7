#pragma once

#include "host/sql/SqlRow.h"

// A sale that checkout wrote: its id, number and grand total, and the row as the sales list
// shows it.
struct CompletedSale
{
    qint64 id = 0;
    qint64 invoiceNumber = 0;
    double grandTotal = 0;
    SqlRow sale;
};
