#include "app/printing/ShiftReportDocument.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/printing/DocumentFrame.h"
#include "app/printing/PrintFormat.h"
#include "app/shell/Formatting.h"

#include <cmath>

using printfmt::escapeHtml;

QString ShiftReport::differenceStatus(double difference)
{
    if (difference > 0.005)
        return QStringLiteral("Cash Surplus");
    if (difference < -0.005)
        return QStringLiteral("Cash Shortage");
    return QStringLiteral("Balanced");
}

QString ShiftReportDocument::build(const ShiftReport &shift, const PrintSettings &settings)
{
    const QString design = settings.effectiveDesign();
    const int digits = settings.effectiveDigits();
    const QString number = numbering::formatShiftNumber(shift.shiftNumber);
    const auto when = [](const QVariant &value) { return formatDateTime(value).value_or(QStringLiteral("-")); };
    const auto money = [&](double value, const QString &sign = QString()) {
        return DocumentFrame::isolate(sign + printfmt::formatAmount(value, settings.currency, digits));
    };
    const QString minus = QStringLiteral("- ");
    const QString direction = DocumentFrame::dir();
    const QString end = DocumentFrame::endSide();

    QString body = DocumentFrame::shopHeader(settings, t(QStringLiteral("Shift Report"))) + DocumentFrame::separator();

    QList<std::pair<QString, QString>> details;
    details.append({settings.label(QStringLiteral("Shift")), number});
    if (!shift.cashierName.isEmpty())
        details.append({settings.label(QStringLiteral("Cashier")), shift.cashierName});
    details.append({settings.label(QStringLiteral("Start Time")), when(shift.startTime)});
    details.append({settings.label(QStringLiteral("End Time")), when(shift.endTime)});
    const bool twoColumns = settings.effectiveOptions().value(QLatin1String("details_layout")).toString() != QLatin1String("one");
    body += DocumentFrame::detailsTable(details, twoColumns, DocumentFrame::geometry(design).detailsGapPx) + DocumentFrame::separator();

    QString rows;
    const auto section = [&](const char *key) {
        rows += QStringLiteral("<tr class=\"section\"><td colspan=\"2\"><b>%1</b></td></tr>").arg(escapeHtml(t(QString::fromLatin1(key))));
    };
    const auto figure = [&](const QString &text, const QString &value, bool grand = false) {
        const QString rule = grand ? QStringLiteral(" style=\"border-top:1px solid #000\"") : QString();
        rows += QStringLiteral("<tr%1><td%2>%3</td><td class=\"num\" align=\"%4\"%2>%5</td></tr>")
                    .arg(grand ? QStringLiteral(" class=\"grand\"") : QString(), rule, escapeHtml(text), end, escapeHtml(value));
    };
    const auto line = [&](const char *key, double value) { figure(t(QString::fromLatin1(key)), money(value)); };

    section("Sales Summary");
    line("Total Sales", shift.totalSales);
    if (shift.totalSalesRefunds > 0)
        figure(t(QStringLiteral("Total Sales Refunds")), money(shift.totalSalesRefunds, minus));
    line("Net Sales", shift.netSales);
    line("Cash Sales Total", shift.cashSalesTotal);
    line("Card Sales Total", shift.cardSalesTotal);
    line("Transfer Sales Total", shift.transferSalesTotal);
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
        figure(t(QStringLiteral("Cash Out")), money(shift.cashOut, minus));
    figure(t(QStringLiteral("Total Cash in Safe")), money(shift.cashInSafe), true);
    if (shift.closingCash) {
        const double difference = shift.cashDifference.value_or(0);
        line("Counted Cash", *shift.closingCash);
        figure(QStringLiteral("%1 (%2)").arg(t(QStringLiteral("Cash Difference")), t(ShiftReport::differenceStatus(difference))),
               money(std::fabs(difference), difference < 0 ? minus : QString()), true);
    }
    body += QStringLiteral("<table class=\"totals figures\" dir=\"%1\" width=\"100%\" cellspacing=\"0\">%2</table>").arg(direction, rows);
    body += DocumentFrame::separator() + DocumentFrame::footer(settings);
    return DocumentFrame::page(QStringLiteral("%1 %2").arg(t(QStringLiteral("Shift Report")), number),
                               DocumentFrame::receiptCss(design, DocumentFrame::isRtl()), body);
}
