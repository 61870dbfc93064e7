/*
 * Turns a shift row and its summary into the report structure and sends it to the print dispatch
 * in preview mode. reportOf() copies and calculates nothing: number, cashier and times come from
 * the row, the amounts from the summary, so the caller decides which figures are printed.
 * preview() loads the settings first and works with the caller's dispatch or a temporary one.
 */
#include "app/operations/ui/ShiftReportPrint.h"

#include "app/printing/PrintDispatch.h"
#include "app/printing/ShiftReport.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

ShiftReport ShiftReportPrint::reportOf(const SqlRow &shift, const ShiftSummary &summary)
{
    ShiftReport report;
    report.shiftNumber = shift.value("shift_number");
    report.cashierName = shift.text("cashier_name");
    report.startTime = shift.value("start_time");
    report.endTime = shift.value("end_time");
    const ShiftTotals &totals = summary.totals;
    report.totalSales = totals.totalSales;
    report.totalSalesRefunds = totals.totalSalesRefunds;
    report.netSales = summary.netSales;
    report.cashSalesTotal = totals.cashSalesTotal;
    report.cardSalesTotal = totals.cardSalesTotal;
    report.transferSalesTotal = totals.transferSalesTotal;
    report.totalExpenses = totals.totalExpenses;
    report.totalPurchases = totals.totalPurchases;
    report.openingBalance = summary.openingBalance;
    report.cashIn = totals.cashIn;
    report.cashOut = totals.cashOut;
    report.cashInSafe = summary.cashInSafe;
    report.closingCash = summary.closingCash;
    report.cashDifference = summary.cashDifference;
    return report;
}

void ShiftReportPrint::preview(PageSession &session, const SqlRow &shift, const ShiftSummary &summary,
                               PrintDispatch *dispatch)
{
    // Has to come before fromStore(), which builds the print settings from this store.
    session.settings().load();
    const PrintSettings settings = PrintSettings::fromStore(session.settings());
    if (dispatch) {
        dispatch->printShiftReport(reportOf(shift, summary), settings, QStringLiteral("preview"));
        return;
    }
    // Lives on the stack and is gone when the call returns, so nothing may keep a pointer to it.
    PrintDispatch own(session);
    own.printShiftReport(reportOf(shift, summary), settings, QStringLiteral("preview"));
}
