#pragma once

#include "app/operations/ShiftSummary.h"
#include "host/sql/SqlRow.h"

#include <optional>

class PageSession;
class PrintDispatch;
struct ShiftReport;

// The shift report of a shift in preview (the print dialog), with the figures given: the
// close dialog passes what closing will store plus the counted cash; the shifts page the
// row's own summary.
class ShiftReportPrint
{
public:
    static ShiftReport reportOf(const SqlRow &shift, const ShiftSummary &summary);
    // `dispatch` defaults to one owned by nothing but the call (the print runs at once).
    static void preview(PageSession &session, const SqlRow &shift, const ShiftSummary &summary,
                        PrintDispatch *dispatch = nullptr);
};
