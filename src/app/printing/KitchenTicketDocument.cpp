/*
 * Builds the HTML page of one order ticket from a sale and the groups of lines meant for one
 * printer. The body grows from top to bottom: store name, title, a table of sale details, then one
 * table per category group. The design chosen at the start affects only the style sheet and font
 * size, not the content. Text direction and alignment sides come from DocumentFrame, which also
 * wraps the finished body into a page.
 */
#include "app/printing/KitchenTicketDocument.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/printing/DocumentFrame.h"
#include "app/printing/PrintFormat.h"

using printfmt::escapeHtml;

QString KitchenTicketDocument::build(const PrintedSale &sale, const QList<TicketRouting::Group> &groups, const QString &design,
                                     const QString &storeName)
{
    // An empty or unknown design falls back to the 80 mm roll, so the later font choice and style
    // sheet see one of three values.
    const QString effective = design == QLatin1String("a4") || design == QLatin1String("thermal_58") ? design : QStringLiteral("thermal_80");
    const bool rtl = DocumentFrame::isRtl();
    const QString direction = DocumentFrame::dir();
    const QString end = DocumentFrame::endSide();
    const QString number = numbering::formatInvoiceNumber(sale.invoiceNumber);

    QString body;
    if (!storeName.isEmpty())
        body += QStringLiteral("<div class=\"center\" align=\"center\" style=\"font-size:1.3em;font-weight:bold\"><b>%1</b></div>")
                    .arg(escapeHtml(storeName));
    body += QStringLiteral("<div class=\"center heading\" align=\"center\"><b>%1</b></div>").arg(escapeHtml(t(QStringLiteral("Order Ticket"))));
    body += DocumentFrame::separator();

    QList<std::pair<QString, QString>> details{{t(QStringLiteral("Invoice")), number}};
    const QString date = printfmt::formatPrintDate(sale.invoiceDate);
    // Date and time stand or fall together: when the invoice date formats to nothing, both rows
    // are left out.
    if (!date.isEmpty()) {
        details.append({t(QStringLiteral("Date")), date});
        details.append({t(QStringLiteral("Time")), printfmt::formatPrintTime(sale.invoiceDate, Translator::instance().locale())});
    }
    if (!sale.cashierName.isEmpty())
        details.append({t(QStringLiteral("Cashier")), sale.cashierName});
    body += DocumentFrame::detailsTable(details, false, 0) + DocumentFrame::separator();

    // Groups and their lines keep the order they were given in; nothing is sorted or merged here.
    for (const TicketRouting::Group &group : groups) {
        const QString name = group.categoryName.isEmpty() ? t(QStringLiteral("Category")) : group.categoryName;
        body += QStringLiteral("<table class=\"items ticket\" dir=\"%1\" width=\"100%\" cellspacing=\"0\"><thead><tr>"
                               "<th colspan=\"2\" align=\"%2\" style=\"border-bottom:1px solid #000\"><b>%3</b></th></tr>"
                               "<tr><th align=\"%2\">%4</th><th class=\"num\" align=\"%5\">%6</th></tr></thead><tbody>")
                    .arg(direction, DocumentFrame::startSide(), escapeHtml(name), escapeHtml(t(QStringLiteral("Item"))), end,
                         escapeHtml(t(QStringLiteral("Quantity"))));
        for (const PrintedLine &line : group.lines) {
            // The name takes its direction from its own text, so a Latin name reads correctly in a
            // right-to-left table. An empty name prints as "-" so that the quantity still has
            // something beside it.
            body += QStringLiteral("<tr><td dir=\"auto\">%1</td><td class=\"num\" align=\"%2\"><b>%3</b></td></tr>")
                        .arg(escapeHtml(line.productName.isEmpty() ? QStringLiteral("-") : line.productName), end,
                             escapeHtml(printfmt::formatQuantity(line.quantity)));
            // Modifiers get a row of their own across both columns, directly under the item they
            // belong to.
            if (!line.modifiers.isEmpty())
                body += QStringLiteral("<tr class=\"mods\"><td colspan=\"2\">%1</td></tr>").arg(escapeHtml(printfmt::modifierNames(line.modifiers)));
        }
        body += QStringLiteral("</tbody></table>");
    }
    // Only the 58 mm roll gets the smaller type; A4 shares the 14 px of the 80 mm roll.
    const int fontPx = effective == QLatin1String("thermal_58") ? 12 : 14;
    return DocumentFrame::page(QStringLiteral("%1 %2").arg(t(QStringLiteral("Order Ticket")), number),
                               DocumentFrame::receiptCss(effective, rtl, fontPx), body);
}
