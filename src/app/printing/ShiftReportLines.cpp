/*
 * Decides what a shift report says and leaves its looks to the caller. Labels come out translated
 * and amounts as plain numbers with flags for minus and heavier print. Totals are taken from the
 * shift as they stand, and nothing is added up here, so the figures agree with each other only if
 * the caller filled them consistently.
 */
#include "app/printing/ShiftReportLines.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"

#include <cmath>

QList<std::pair<QString, QString>> ShiftReportLines::details(const ShiftReport &shift, const PrintSettings &settings)
{
    // A time that cannot be formatted prints as "-", so the start and end rows are there in any
    // case.
    const auto when = [](const QVariant &value) { return formatDateTime(value).value_or(QStringLiteral("-")); };
    QList<std::pair<QString, QString>> details;
    details.append({settings.label(QStringLiteral("Shift")), numbering::formatShiftNumber(shift.shiftNumber)});
    if (!shift.cashierName.isEmpty())
        details.append({settings.label(QStringLiteral("Cashier")), shift.cashierName});
    details.append({settings.label(QStringLiteral("Start Time")), when(shift.startTime)});
    details.append({settings.label(QStringLiteral("End Time")), when(shift.endTime)});
    return details;
}

QList<ShiftReportLines::Line> ShiftReportLines::figures(const ShiftReport &shift)
{
    QList<Line> lines;
    const auto section = [&](const char *key) { lines.append({true, t(QString::fromLatin1(key)), 0, false, false}); };
    const auto line = [&](const char *key, double value, bool minus = false, bool grand = false) {
        lines.append({false, t(QString::fromLatin1(key)), value, minus, grand});
    };

    section("Sales Summary");
    line("Total Sales", shift.totalSales);
    // Refunds are held as a positive number and get their minus from the flag; at zero the line is
    // left out.
    if (shift.totalSalesRefunds > 0)
        line("Total Sales Refunds", shift.totalSalesRefunds, true);
    line("Net Sales", shift.netSales);
    line("Cash Sales Total", shift.cashSalesTotal);
    line("Card Sales Total", shift.cardSalesTotal);
    line("Transfer Sales Total", shift.transferSalesTotal);
    // The heading depends on the same two tests as its lines, so it cannot stand over an empty
    // block.
    if (shift.totalExpenses > 0 || shift.totalPurchases > 0) {
        section("Other");
        if (shift.totalExpenses > 0)
            line("Total Expenses", shift.totalExpenses);
        if (shift.totalPurchases > 0)
            line("Total Purchases", shift.totalPurchases);
    }
    section("Cash Drawer");
    line("Opening Balance", shift.openingBalance);
    line("Cash Sales Total", shift.cashSalesTotal);
    if (shift.cashIn > 0)
        line("Cash In", shift.cashIn);
    if (shift.cashOut > 0)
        line("Cash Out", shift.cashOut, true);
    line("Total Cash in Safe", shift.cashInSafe, false, true);
    // An uncounted drawer has no closing cash and ends at the safe total. A count of 0 is still a
    // count and prints.
    if (shift.closingCash) {
        const double difference = shift.cashDifference.value_or(0);
        line("Counted Cash", *shift.closingCash);
        // The sign moves from the number to the flag: a difference of -3.5 becomes amount 3.5 with
        // minus set, and its label ends in the translated "Cash Shortage" in brackets.
        lines.append({false,
                      QStringLiteral("%1 (%2)").arg(t(QStringLiteral("Cash Difference")),
                                                    t(ShiftReport::differenceStatus(difference))),
                      std::fabs(difference), difference < 0, true});
    }
    return lines;
}
