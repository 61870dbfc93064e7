#pragma once

#include "app/printing/PrintLayout.h"
#include "host/sql/SqlRow.h"

class PageSession;
class PrintDispatch;

// printVoucher: the voucher (a row as the vouchers list holds it) with the documents it
// settled, on A4 through the print dialog. Print failures reach the user as notices;
// reading the allocations may throw to the caller.
class VoucherPrint
{
public:
    static void printVoucher(PageSession &session, const SqlRow &voucher, PrintDispatch *dispatch = nullptr);
    // A4 with 14 mm margins, named after the voucher.
    static PrintLayout layoutOf(const SqlRow &voucher);
};
