/*
 * Builds the HTML of a purchase or purchase return from rows already read. purchaseDocumentHtml()
 * first settles the kind, text direction and number format, then appends the style sheet, header,
 * supplier, lines, totals and notes in page order, and hands the result to DocumentFrame::page().
 * Texts from the data are escaped just before they enter the markup, and most figures are also
 * isolated so that they keep their order in right-to-left text.
 */
#include "app/purchases/PurchaseDocument.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/printing/DocumentFrame.h"
#include "app/printing/PrintFormat.h"

using printfmt::escapeHtml;

namespace {

// Prefers the contact's name, then the business name, then a dash, so the supplier line is never
// blank.
QString supplierName(const SqlRow &document)
{
    const QString name = document.text("supplier_name");
    if (!name.isEmpty())
        return name;
    const QString business = document.text("supplier_business_name");
    return business.isEmpty() ? QStringLiteral("-") : business;
}

QString unitText(const SqlRow &item)
{
    QString unit = item.text("unit_short_name");
    if (unit.isEmpty())
        unit = item.text("unit_name");
    // A missing factor counts as 1, and only factors above 1 are shown: "Box" with factor 12 gives
    // "Box × (12)", while factor 1 leaves "Box".
    const double factor = item.isNull("unit_factor") ? 1.0 : item.toDouble("unit_factor");
    if (factor > 1)
        unit += QStringLiteral(" × (%1)").arg(printfmt::formatQuantity(factor));
    // Without a unit name the suffix would start with a space, which is trimmed away here.
    return unit.trimmed();
}

} // namespace

QString PurchaseDocument::numberLabel(DocumentKind kind, const SqlRow &document)
{
    if (kind == DocumentKind::PurchaseReturn)
        return numbering::formatPurchaseReturnNumber(document.value("return_number"));
    // For a purchase, an invoice number typed by the user wins. Otherwise purchase_number is
    // formatted, or the row's id when that is null.
    const QVariant number = document.isNull("purchase_number") ? document.value("id") : document.value("purchase_number");
    const QString typed = document.text("invoice_number");
    return typed.isEmpty() ? numbering::formatPurchaseNumber(number) : typed;
}

QString PurchaseDocument::purchaseDocumentHtml(const Input &input, const PrintSettings &settings)
{
    const bool isReturn = input.kind == DocumentKind::PurchaseReturn;
    const SqlRow &doc = input.document;
    const int digits = settings.effectiveDigits();
    const bool rtl = DocumentFrame::isRtl();
    const QString end = DocumentFrame::endSide();
    const QString start = DocumentFrame::startSide();
    const QString heading = !input.heading.isEmpty() ? input.heading
                                                     : (isReturn ? QStringLiteral("Purchase Return") : QStringLiteral("Purchase"));
    const QString number = numberLabel(input.kind, doc);
    const QString date = printfmt::formatPrintDate(doc.value(isReturn ? "return_date" : "purchase_date"));
    // Gives a plain number without currency, for the line cells; the caller still has to escape
    // and isolate it. money() below adds the currency and returns text that is ready for the
    // markup.
    const auto amount = [&](const QVariant &value) { return printfmt::formatAmount(value, QString(), digits); };
    const auto money = [&](double value) {
        return DocumentFrame::isolate(escapeHtml(printfmt::formatAmount(value, settings.currency, digits)));
    };

    QString css = QStringLiteral("@page{size:A4;margin:14mm}");
    // The print font's CSS is added for right-to-left pages alone, where the body's font list
    // starts with Tajawal.
    if (rtl)
        css += printfmt::printFontCss();
    css += QStringLiteral("body{font-family:%1;font-size:13px;color:#111}"
                          ".inv{max-width:780px;margin:0 auto}"
                          "h1{font-size:22px;margin:0}"
                          ".muted{color:#555;font-size:12px}"
                          "table.lines{border-collapse:collapse;width:100%}"
                          "table.lines th{background:#f1f5f9;border-bottom:1px solid #94a3b8;padding:6px}"
                          "table.lines td{border-bottom:1px solid #e2e8f0;padding:6px}"
                          "td.num,th.num{white-space:nowrap}"
                          "table.totals td{padding:4px 6px}"
                          ".grand td{font-weight:bold;border-top:1px solid #000}"
                          ".grand td.spacer{border-top:0}")
               .arg(rtl ? QStringLiteral("'Tajawal', Tahoma, Arial") : QStringLiteral("Tahoma, Arial"));

    QString body;
    body += QStringLiteral("<table width=\"100%\" cellspacing=\"0\"><tr><td valign=\"top\" align=\"%1\"><h1>%2</h1>"
                           "<div class=\"muted\">%3</div></td><td valign=\"top\" align=\"%4\">")
                .arg(start, escapeHtml(heading), escapeHtml(t("For reference / review only")), end);
    body += QStringLiteral("<div><b>%1:</b> %2</div>").arg(escapeHtml(t("Number")), DocumentFrame::isolate(escapeHtml(number)));
    if (!date.isEmpty())
        body += QStringLiteral("<div><b>%1:</b> %2</div>").arg(escapeHtml(t("Date")), DocumentFrame::isolate(escapeHtml(date)));
    body += QStringLiteral("</td></tr></table><hr>");
    body += QStringLiteral("<p><b>%1:</b> %2</p>")
                .arg(escapeHtml(t("Supplier")), DocumentFrame::isolateValue(escapeHtml(supplierName(doc))));

    body += QStringLiteral("<table class=\"lines\" width=\"100%\" cellspacing=\"0\"><tr>");
    const QStringList headers{"#", "Item", "Unit", "Quantity", "Unit Cost", "Discount", "Tax", "Total"};
    // The first three columns align to the start side and the figures to the end side, matching
    // the cells below. The "#" is not sent through translation.
    for (int i = 0; i < headers.size(); ++i)
        body += QStringLiteral("<th align=\"%1\">%2</th>").arg(i < 3 ? start : end, escapeHtml(i == 0 ? headers.at(i) : t(headers.at(i))));
    body += QStringLiteral("</tr>");
    int position = 0;
    for (const SqlRow &item : input.items) {
        // A stored line_total is taken as it is. When it is null the total is worked out: 3 pieces
        // at 20 with a discount of 5 give 55.
        const double total = item.isNull("line_total")
                                 ? item.toDouble("quantity") * item.toDouble("unit_cost") - item.toDouble("discount")
                                 : item.toDouble("line_total");
        // Tax is worked out on the discounted total, so 55 at 15 percent gives 8.25. It is shown
        // in its own column and not added to the line's Total.
        const double tax = total * item.toDouble("tax_rate") / 100;
        // The position goes in first, as a plain number. The other eight values go in with one
        // arg() call, so a product name that contains something like "%4" is not taken for a
        // placeholder. %9, the alignment, is filled everywhere it occurs.
        body += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td class=\"num\" align=\"%9\">%4</td>"
                               "<td class=\"num\" align=\"%9\">%5</td><td class=\"num\" align=\"%9\">%6</td>"
                               "<td class=\"num\" align=\"%9\">%7</td><td class=\"num\" align=\"%9\">%8</td></tr>")
                    .arg(++position)
                    .arg(escapeHtml(item.text("product_name")), escapeHtml(unitText(item)),
                         DocumentFrame::isolate(escapeHtml(printfmt::formatQuantity(item.value("quantity")))),
                         DocumentFrame::isolate(escapeHtml(amount(item.value("unit_cost")))),
                         DocumentFrame::isolate(escapeHtml(amount(item.value("discount")))),
                         DocumentFrame::isolate(escapeHtml(amount(tax))), DocumentFrame::isolate(escapeHtml(amount(total))),
                         end);
    }
    body += QStringLiteral("</table>");

    QString totals;
    // Appends one totals row. The label is escaped here but the value is not, so callers must pass
    // finished markup, as money() returns.
    const auto figure = [&](const QString &label, const QString &value, bool grand = false) {
        // The figures at the end side of the page: a spacer cell holds the start side (one
        // table, no table inside another: right-to-left rows are laid out mirrored).
        totals += QStringLiteral("<tr%1><td class=\"spacer\" width=\"55%\"></td><td>%2</td><td class=\"num\" align=\"%3\">%4</td></tr>")
                      .arg(grand ? QStringLiteral(" class=\"grand\"") : QString(), escapeHtml(label), end, value);
    };
    const double grand = doc.toDouble("grand_total");
    const double paid = doc.toDouble("paid_amount");
    figure(t("Subtotal"), money(doc.toDouble("subtotal")));
    // Tax and discount get a row only when above zero.
    if (doc.toDouble("tax_total") > 0)
        figure(t("Tax"), money(doc.toDouble("tax_total")));
    // The minus sign is placed inside the isolated text, so it stays beside its amount when the
    // page runs right to left.
    if (doc.toDouble("discount") > 0)
        figure(t("Discount"), DocumentFrame::isolate(QStringLiteral("- ") +
                                                     escapeHtml(printfmt::formatAmount(doc.toDouble("discount"),
                                                                                       settings.currency, digits))));
    figure(t("Total"), money(grand), true);
    figure(t("Amount Paid"), money(paid));
    // Shown only while something is owed: a total of 500 with 350 paid leaves 150. A fully paid or
    // overpaid document has no such row.
    if (grand - paid > 0)
        figure(t("Remaining"), money(grand - paid));
    // The row needs both the setting to be on and a balance to be returned; an empty optional
    // prints nothing, whereas a balance of 0 is still printed.
    if (settings.isOn("totals", "previous_balance"))
        if (const std::optional<double> previous = balance::previousBalance(doc, input.kind))
            figure(t("Previous Balance"), money(*previous));
    body += QStringLiteral("<table class=\"totals\" width=\"100%\" cellspacing=\"0\">%1</table>").arg(totals);

    // Notes made of blanks alone are left out; otherwise they are printed untrimmed.
    const QString notes = doc.text("notes");
    if (!notes.trimmed().isEmpty())
        body += QStringLiteral("<p><b>%1:</b> %2</p>").arg(escapeHtml(t("Notes")), escapeHtml(notes));
    body += QStringLiteral("<hr><p class=\"muted\" align=\"center\">%1</p>")
                .arg(escapeHtml(t("This document is for internal review and is not an official company invoice.")));
    return DocumentFrame::page(number, css, body);
}
