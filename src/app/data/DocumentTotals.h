#pragma once

#include "host/sql/SqlRow.h"

// The figures every sale, purchase and return header stores, as their screens read them.
struct DocumentTotals
{
    double subtotal = 0;
    double taxTotal = 0;
    double discount = 0;
    double grandTotal = 0;
    double paidAmount = 0;

    static DocumentTotals of(const SqlRow &row);
};
