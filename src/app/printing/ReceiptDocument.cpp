/*
 * Turns a sale or return into one HTML page by appending to a single body string, from the shop
 * header down to the footer. The item table takes two passes: the first collects the text of the
 * shown columns' cells for the width plan, the second writes the rows from that plan. Both passes
 * call the same small text functions, so what is measured is what prints, and a change to a cell's
 * text belongs in those functions. The detail and total rows come from their own methods, which
 * only pick and order values; escaping and layout happen while the page is built.
 */
#include "app/printing/ReceiptDocument.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/printing/DocumentFrame.h"
#include "app/printing/InstallmentSchedule.h"
#include "app/printing/ItemTableFit.h"
#include "app/printing/PrintFormat.h"
#include "app/core/Numbers.h"

#include <algorithm>
#include <cmath>

using printfmt::escapeHtml;
using printfmt::formatAmount;

namespace {

// The cell class does more than styling: it also decides the alignment of the heading and cells,
// and the class "unit" marks a column whose text may wrap.
struct Column
{
    const char *key;   // its `columns` switch; null for the name, which is always shown
    const char *label;
    const char *cellClass;
};

// The order here is the printed order. Each key must have a branch in the cell text function of
// build, since a key without one prints an empty cell.
const Column Columns[] = {
    {"idx", "#", "mid"},
    {nullptr, "Item", ""},
    {"qty", "Quantity", "mid"},
    {"unit", "Unit", "unit"},
    {"unit_price", "Unit Price", "num"},
    {"tax", "Tax", "num"},
    {"discount", "Discount", "num"},
    {"total", "Total", "num"},
};

} // namespace

QString ReceiptDocument::number(const Input &input)
{
    return input.numberLabel.isEmpty() ? numbering::formatInvoiceNumber(input.sale.invoiceNumber) : input.numberLabel;
}

std::optional<double> ReceiptDocument::previousBalance(const Input &input)
{
    // The calculation works on the sale's raw row, and the kind of document is passed with it
    // because the same row fields are read for sales and returns.
    return balance::previousBalance(input.sale.row, input.kind);
}

QList<std::pair<QString, QString>> ReceiptDocument::details(const Input &input)
{
    const PrintSettings &settings = input.settings;
    const PrintedSale &sale = input.sale;
    const auto label = [&settings](const QString &key) { return settings.label(key); };
    const QString numberText = number(input);
    QList<std::pair<QString, QString>> details;
    const auto info = [&settings](const char *key) { return settings.isOn("info", key); };
    if (info("invoice_number"))
        details.append({label(QStringLiteral("Invoice")), numberText});
    // A shift, cashier, table or delivery without a value drops its row even when switched on,
    // whereas customer and payment method keep theirs and print "-".
    if (info("shift_number") && !sale.shiftNumber.isNull() && sale.shiftNumber.isValid())
        details.append({label(QStringLiteral("Shift")), numbering::formatShiftNumber(sale.shiftNumber)});
    if (info("date"))
        details.append({label(QStringLiteral("Date")), printfmt::formatPrintDate(sale.invoiceDate)});
    if (info("time"))
        details.append({label(QStringLiteral("Time")), printfmt::formatPrintTime(sale.invoiceDate, Translator::instance().locale())});
    // The personal name wins over the business name, so a contact that has both prints only the
    // first.
    if (info("customer")) {
        const QString customer = !sale.customerName.isEmpty() ? sale.customerName
                                 : !sale.customerBusinessName.isEmpty() ? sale.customerBusinessName
                                                                        : QStringLiteral("-");
        details.append({label(QStringLiteral("Customer")), customer});
    }
    if (info("cashier") && !sale.cashierName.isEmpty())
        details.append({label(QStringLiteral("Cashier")), sale.cashierName});
    if (info("table") && !sale.tableName.isEmpty())
        details.append({label(QStringLiteral("Dining Table")), sale.tableName});
    if (info("delivery") && !sale.deliveryName.isEmpty())
        details.append({label(QStringLiteral("Delivery")), sale.deliveryName});
    // The stored method goes through the translator, while its caption goes through the print
    // settings.
    if (info("payment_method"))
        details.append({label(QStringLiteral("Payment Method")), sale.paymentMethod.isEmpty() ? QStringLiteral("-") : t(sale.paymentMethod)});
    return details;
}

QList<ReceiptDocument::TotalRow> ReceiptDocument::totals(const Input &input)
{
    const PrintSettings &settings = input.settings;
    const PrintedSale &sale = input.sale;
    // Discounts are summed once per line as stored, not multiplied by the quantity: lines with 2
    // and 3.5 give one row of 5.5.
    double lineDiscounts = 0;
    for (const PrintedLine &line : input.items)
        lineDiscounts += num::fromValue(line.discount);
    QList<TotalRow> rows;
    const auto total = [&settings](const char *key) { return settings.isOn("totals", key); };
    if (total("subtotal"))
        rows.append({QStringLiteral("Subtotal"), sale.subtotal});
    if (total("tax"))
        rows.append({QStringLiteral("Tax"), sale.taxTotal});
    // Both discount rows need an amount above zero, so a sale without discounts doesn't print a "-
    // 0" row. The flag only adds the sign in print; the amount itself stays positive.
    if (total("line_discount") && lineDiscounts > 0)
        rows.append({QStringLiteral("Total Line Discount"), lineDiscounts, true});
    if (total("invoice_discount") && sale.discount > 0)
        rows.append({QStringLiteral("Invoice Discount"), sale.discount, true});
    if (total("total"))
        rows.append({QStringLiteral("Total"), sale.grandTotal, false, true});
    if (total("paid"))
        rows.append({QStringLiteral("Amount Paid"), sale.paidAmount});
    if (total("remaining"))
        rows.append({QStringLiteral("Remaining"), sale.amountDue()});
    // The test is whether a balance exists, not whether it is nonzero, so a previous balance of 0
    // still gets its row.
    if (total("previous_balance")) {
        if (const std::optional<double> previous = previousBalance(input))
            rows.append({QStringLiteral("Previous Balance"), *previous});
    }
    return rows;
}

QString ReceiptDocument::build(const Input &input)
{
    const PrintSettings &settings = input.settings;
    const PrintedSale &sale = input.sale;
    const QString design = settings.effectiveDesign();
    const int digits = settings.effectiveDigits();
    const QString &currency = settings.currency;
    const bool rtl = DocumentFrame::isRtl();
    const QString direction = DocumentFrame::dir();
    const auto label = [&settings](const QString &key) { return settings.label(key); };
    const QString numberText = number(input);

    QString body = DocumentFrame::shopHeader(settings, input.heading) + DocumentFrame::separator();

    // The class name is needed in this call, because the local variable of the same name hides the
    // method.
    const QList<std::pair<QString, QString>> details = ReceiptDocument::details(input);
    // Only the value "one" gives a single column; a missing or unknown option falls back to two.
    const bool twoColumns = settings.effectiveOptions().value(QLatin1String("details_layout")).toString() != QLatin1String("one");
    body += DocumentFrame::detailsTable(details, twoColumns, DocumentFrame::geometry(design).detailsGapPx) + DocumentFrame::separator();

    // Item table.
    QList<const Column *> shown;
    for (const Column &column : Columns) {
        if (!column.key || settings.isOn("columns", column.key))
            shown.append(&column);
    }
    const bool showOffer = settings.isOn("columns", "offer");
    const bool showSku = settings.isOn("columns", "sku");
    const bool showBarcode = settings.isOn("columns", "barcode");
    // Every cell's text first: the table is fitted to its paper by them.
    QList<ItemTableFit::Column> fitted;
    // Fitted columns are added in the same order as the shown ones, so one index serves both lists
    // and the planned widths below. Anything that skips or reorders columns must do so in all of
    // them.
    for (const Column *column : shown) {
        ItemTableFit::Column fit;
        fit.isName = !column->key;
        fit.wraps = QLatin1String(column->cellClass) == QLatin1String("unit");
        fit.heading = column->key && QLatin1String(column->key) == QLatin1String("idx") ? QStringLiteral("#")
                                                                                           : label(QString::fromLatin1(column->label));
        fitted.append(fit);
    }
    // Amounts in the cells are formatted with an empty currency; the totals further down pass the
    // real one.
    const auto cellText = [&](const PrintedLine &line, qsizetype index, QLatin1String key) -> QString {
        if (key == QLatin1String("idx"))
            return QString::number(index + 1);
        if (key == QLatin1String("qty"))
            return printfmt::formatQuantity(line.quantity);
        if (key == QLatin1String("unit"))
            return line.unitText();
        if (key == QLatin1String("unit_price"))
            return formatAmount(line.unitPrice, {}, digits);
        if (key == QLatin1String("tax"))
            return formatAmount(line.tax(), {}, digits);
        if (key == QLatin1String("discount"))
            return formatAmount(line.discount, {}, digits);
        if (key == QLatin1String("total"))
            return formatAmount(line.total(), {}, digits);
        return {};
    };
    const auto nameText = [&](const PrintedLine &line) {
        QString name = line.productName.isEmpty() ? QStringLiteral("-") : line.productName;
        if (showOffer && !line.offerName.isEmpty())
            name += QStringLiteral(" - ") + line.offerName;
        return name;
    };
    // Kept apart from the name so that each sub line is measured as a line of its own instead of
    // lengthening the name.
    const auto subLines = [&](const PrintedLine &line) {
        QStringList lines;
        if (showSku && !line.productSku.isEmpty())
            lines.append(QStringLiteral("%1: %2").arg(label(QStringLiteral("SKU")), line.productSku));
        if (showBarcode && !line.productBarcode.isEmpty())
            lines.append(QStringLiteral("%1: %2").arg(label(QStringLiteral("Barcode")), line.productBarcode));
        return lines;
    };
    // The name column receives its sub lines as extra cells, so its cell count can exceed the
    // number of sale lines: three lines with a SKU each give six cells. Don't look up its cells by
    // line index. The texts are measured unescaped, since "&" takes one character on paper, not
    // the five of "&amp;".
    for (qsizetype i = 0; i < input.items.size(); ++i) {
        const PrintedLine &line = input.items.at(i);
        for (qsizetype c = 0; c < shown.size(); ++c) {
            if (fitted[c].isName)
                fitted[c].cells << nameText(line) << subLines(line);
            else
                fitted[c].cells << cellText(line, i, QLatin1String(shown.at(c)->key));
        }
    }
    // The width in millimetres becomes pixels at 96 to the inch, so 72 mm of content gives about
    // 272 px for the plan.
    const DocumentFrame::Geometry geometry = DocumentFrame::geometry(design);
    const bool a4 = design == QLatin1String("a4");
    // A4 cells: 8px of spacing and a 1px edge each side; roll cells a pixel each side.
    const ItemTableFit::Plan plan = ItemTableFit::plan(fitted, geometry.contentWidthMm * 96 / 25.4, geometry.fontPx, a4 ? 18 : 2, rtl);

    // "num" goes to the end side, any other class is centred and an empty class, the name's, goes
    // to the start side. Start and end follow the reading direction.
    const auto align = [](const Column *column) {
        const QLatin1String cls(column->cellClass);
        return cls == QLatin1String("num") ? DocumentFrame::endSide() : cls.size() > 0 ? QStringLiteral("center") : DocumentFrame::startSide();
    };
    body += QStringLiteral("<table class=\"items\" dir=\"%1\" width=\"100%\" cellspacing=\"0\"><thead>").arg(direction);
    // Each figure column as wide as its heading's longest word and its widest figure: headings
    // wrap between their words only, and the name takes the rest. Names on rows of their own
    // have their heading on a row of its own too, over the figures' headings.
    const bool ownRow = plan.namesOnOwnRow;
    // Counts the columns left once the name has its own row; with all eight shown this is 7. Rows
    // that span the table in that layout use it as their colspan.
    qsizetype figureColumns = 0;
    for (const ItemTableFit::Column &column : fitted)
        figureColumns += column.isName ? 0 : 1;
    const QString start = DocumentFrame::startSide();
    if (ownRow) {
        // The search can't miss, because the column without a key is always shown.
        const qsizetype name = std::find_if(fitted.cbegin(), fitted.cend(), [](const ItemTableFit::Column &c) { return c.isName; }) - fitted.cbegin();
        body += QStringLiteral("<tr><th colspan=\"%1\" align=\"%2\" style=\"border-bottom:0\">%3</th></tr>")
                    .arg(figureColumns)
                    .arg(start, escapeHtml(fitted.at(name).heading));
    }
    // Without the name among them, the figure columns share the whole width in their
    // proportions (a raster printer lays the receipt out wider than its paper).
    double figuresWidth = 0;
    for (qsizetype c = 0; c < shown.size(); ++c)
        figuresWidth += fitted.at(c).isName ? 0 : plan.widths.value(c);
    body += QStringLiteral("<tr>");
    for (qsizetype c = 0; c < shown.size(); ++c) {
        if (ownRow && fitted.at(c).isName)
            continue;
        // Stays empty when the plan gives no width, which leaves the attribute out and the column
        // to the layout.
        QString width;
        // Rounding down keeps the shares from adding up to more than 100%. A column of 40 out of
        // 120 gives 2133.33, cut to 2133, and so 33.328125%; six decimals hold any 64th exactly.
        if (ownRow && figuresWidth > 0)
            // In 64ths of a percent, the unit both layouts count in.
            width = QStringLiteral(" width=\"%1%\"").arg(std::floor(plan.widths.value(c) / figuresWidth * 6400) / 64, 0, 'f', 6);
        else if (plan.widths.value(c) > 0)
            width = QStringLiteral(" width=\"%1\"").arg(plan.widths.value(c));
        body += QStringLiteral("<th%1 align=\"%2\">%3</th>").arg(width, align(shown.at(c)), escapeHtml(fitted.at(c).heading));
    }
    body += QStringLiteral("</tr></thead><tbody>");
    for (qsizetype i = 0; i < input.items.size(); ++i) {
        const PrintedLine &line = input.items.at(i);
        // The name is escaped before the sub line markup is added. Escaping the finished string
        // instead would print the div tags as text.
        QString name = escapeHtml(nameText(line));
        for (const QString &sub : subLines(line))
            name += QStringLiteral("<div class=\"sub\">%1</div>").arg(escapeHtml(sub));
        // The name across the table, its figures on the row under it.
        if (ownRow)
            body += QStringLiteral("<tr><td colspan=\"%1\" align=\"%2\">%3</td></tr>").arg(figureColumns).arg(start, name);
        body += QStringLiteral("<tr>");
        for (const Column *column : shown) {
            if (ownRow && !column->key)
                continue;
            // The name already holds markup and is used as it stands; the other cells are escaped
            // here.
            const QString cell = column->key ? escapeHtml(cellText(line, i, QLatin1String(column->key))) : name;
            // All three values go in with one call, which replaces the markers in a single pass.
            // With chained calls, a product name containing "%3" would be taken for a marker.
            body += QStringLiteral("<td class=\"%1\" align=\"%2\">%3</td>").arg(QLatin1String(column->cellClass), align(column), cell);
        }
        body += QStringLiteral("</tr>");
        // The span must match the columns of the row above, which is one fewer when the name has
        // its own row.
        if (!line.modifiers.isEmpty())
            body += QStringLiteral("<tr class=\"mods\"><td colspan=\"%1\">%2</td></tr>")
                        .arg(ownRow ? figureColumns : shown.size())
                        .arg(escapeHtml(printfmt::modifierNames(line.modifiers)));
    }
    body += QStringLiteral("</tbody></table>") + DocumentFrame::separator();

    // Totals.
    const auto money = [&](double value, const QString &sign = QString()) {
        // The sign is joined before isolating, so it stays with its amount in right-to-left text.
        // The result is escaped later, so it has to be plain characters, not markup.
        return DocumentFrame::isolate(sign + formatAmount(value, currency, digits));
    };
    const QString minus = QStringLiteral("- ");
    const QString end = DocumentFrame::endSide();
    QString totals;
    // On A4 the totals take 320px at the end side: a spacer cell holds the rest.
    const auto totalRow = [&](const QString &key, const QString &value, bool grand = false) {
        // The rule is set on the label and value cells but not on the spacer, so on A4 the line
        // above the grand total covers only the totals block.
        const QString rule = grand ? QStringLiteral(" style=\"border-top:1px solid #000\"") : QString();
        totals += QStringLiteral("<tr%1>%2<td%3>%4</td><td class=\"num\" align=\"%5\"%3>%6</td></tr>")
                      .arg(grand ? QStringLiteral(" class=\"grand\"") : QString(), a4 ? QStringLiteral("<td class=\"spacer\" width=\"58%\"></td>") : QString(),
                           rule, escapeHtml(label(key)), end, escapeHtml(value));
    };
    for (const TotalRow &row : ReceiptDocument::totals(input))
        totalRow(row.key, money(row.amount, row.minus ? minus : QString()), row.grand);
    body += QStringLiteral("<table class=\"totals\" dir=\"%1\" width=\"100%\" cellspacing=\"0\">%2%3</table>")
                .arg(direction, QString(), totals);

    // Returns never carry a schedule; every other kind asks for one.
    if (input.kind != DocumentKind::SaleReturn)
        body += InstallmentSchedule::html(sale, input.items, currency, digits, label);

    body += DocumentFrame::separator() + DocumentFrame::footer(settings);
    // The smaller font is appended after the base styles, because between rules of equal weight
    // the later one wins. It is added only when the plan had to shrink the text.
    QString css = DocumentFrame::receiptCss(design, rtl);
    if (plan.fontPx < geometry.fontPx)
        css += QStringLiteral(".items th,.items td{font-size:%1px}").arg(plan.fontPx);
    return DocumentFrame::page(numberText, css, body);
}
