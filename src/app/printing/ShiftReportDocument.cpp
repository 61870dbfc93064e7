/*
 * Turns a shift into one HTML page: figures and details come from ShiftReportLines as plain data,
 * DocumentFrame supplies the shared header, table, footer and CSS, and this code lays out the
 * rows. The parts are appended to one body string in print order, and the page call wraps it last.
 * The half-cent rule that names a cash difference is here too, and ShiftReportLines uses it for
 * its last line.
 */
#include "app/printing/ShiftReportDocument.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/printing/DocumentFrame.h"
#include "app/printing/PrintFormat.h"
#include "app/printing/ShiftReportLines.h"

using printfmt::escapeHtml;

QString ShiftReport::differenceStatus(double difference)
{
    // The band absorbs rounding left by double arithmetic: 0.1 + 0.2 - 0.3 gives about 5.6e-17,
    // which counts as balanced, while 0.01 is a surplus.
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
    const QString minus = QStringLiteral("- ");
    const QString direction = DocumentFrame::dir();
    const QString end = DocumentFrame::endSide();

    QString body = DocumentFrame::shopHeader(settings, t(QStringLiteral("Shift Report"))) + DocumentFrame::separator();

    // Two columns are the default: a missing or unknown layout value gives them too, and "one"
    // alone turns them off.
    const bool twoColumns = settings.effectiveOptions().value(QLatin1String("details_layout")).toString() != QLatin1String("one");
    body += DocumentFrame::detailsTable(ShiftReportLines::details(shift, settings), twoColumns,
                                        DocumentFrame::geometry(design).detailsGapPx) +
            DocumentFrame::separator();

    QString rows;
    for (const ShiftReportLines::Line &line : ShiftReportLines::figures(shift)) {
        if (line.section) {
            rows += QStringLiteral("<tr class=\"section\"><td colspan=\"2\"><b>%1</b></td></tr>").arg(escapeHtml(line.text));
            continue;
        }
        // The minus goes inside the isolated text, so sign, amount and currency stay together in a
        // right-to-left page.
        const QString value = DocumentFrame::isolate((line.minus ? minus : QString()) +
                                                     printfmt::formatAmount(line.amount, settings.currency, digits));
        const QString rule = line.grand ? QStringLiteral(" style=\"border-top:1px solid #000\"") : QString();
        // The rule fills both cells through the repeated %2. The texts go in with a single arg
        // call, so a percent sign and digit inside a label are not taken for a placeholder.
        rows += QStringLiteral("<tr%1><td%2>%3</td><td class=\"num\" align=\"%4\"%2>%5</td></tr>")
                    .arg(line.grand ? QStringLiteral(" class=\"grand\"") : QString(), rule, escapeHtml(line.text), end,
                         escapeHtml(value));
    }
    body += QStringLiteral("<table class=\"totals figures\" dir=\"%1\" width=\"100%\" cellspacing=\"0\">%2</table>").arg(direction, rows);
    body += DocumentFrame::separator() + DocumentFrame::footer(settings);
    return DocumentFrame::page(QStringLiteral("%1 %2").arg(t(QStringLiteral("Shift Report")), number),
                               DocumentFrame::receiptCss(design, DocumentFrame::isRtl()), body);
}
