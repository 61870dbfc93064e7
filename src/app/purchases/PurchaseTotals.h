#pragma once

#include "app/core/AppError.h"
#include "app/purchases/PurchaseLine.h"

#include <QList>
#include <QString>

#include <optional>

// The totals of a purchase, unrounded: subtotal = the lines' nets, tax on each net at its
// line's rate, grand total = subtotal + tax - the document discount.
struct PurchaseTotals
{
    double subtotal = 0;
    double taxTotal = 0;
    double grandTotal = 0;

    static PurchaseTotals compute(const QList<PurchaseLine> &lines, double documentDiscount = 0);

    // The refusal of the first rule the discounts break, if any: the document discount may not
    // exceed the subtotal, nor a line's discount its quantity x unit cost (lines
    // numbered by position from 1; lines without a product or quantity are not checked).
    static std::optional<AppError> discountError(const QList<PurchaseLine> &lines, double documentDiscount);
};
