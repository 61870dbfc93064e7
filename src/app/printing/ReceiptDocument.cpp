#include "app/printing/ReceiptDocument.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/printing/DocumentFrame.h"
#include "app/printing/InstallmentSchedule.h"
#include "app/printing/PrintFormat.h"
#include "app/core/Numbers.h"

using printfmt::escapeHtml;
using printfmt::formatAmount;

namespace {

struct Column
{
    const char *key;   // its `columns` switch; null for the name, which is always shown
    const char *label;
    const char *cellClass;
};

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

// The columns whose headers a 58 mm roll holds a word a line.
constexpr qsizetype NarrowRollColumns = 5;

} // namespace

QString ReceiptDocument::number(const Input &input)
{
    return input.numberLabel.isEmpty() ? numbering::formatInvoiceNumber(input.sale.invoiceNumber) : input.numberLabel;
}

std::optional<double> ReceiptDocument::previousBalance(const Input &input)
{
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
    if (info("shift_number") && !sale.shiftNumber.isNull() && sale.shiftNumber.isValid())
        details.append({label(QStringLiteral("Shift")), numbering::formatShiftNumber(sale.shiftNumber)});
    if (info("date"))
        details.append({label(QStringLiteral("Date")), printfmt::formatPrintDate(sale.invoiceDate)});
    if (info("time"))
        details.append({label(QStringLiteral("Time")), printfmt::formatPrintTime(sale.invoiceDate, Translator::instance().locale())});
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
    if (info("payment_method"))
        details.append({label(QStringLiteral("Payment Method")), sale.paymentMethod.isEmpty() ? QStringLiteral("-") : t(sale.paymentMethod)});
    return details;
}

QList<ReceiptDocument::TotalRow> ReceiptDocument::totals(const Input &input)
{
    const PrintSettings &settings = input.settings;
    const PrintedSale &sale = input.sale;
    double lineDiscounts = 0;
    for (const PrintedLine &line : input.items)
        lineDiscounts += num::fromValue(line.discount);
    QList<TotalRow> rows;
    const auto total = [&settings](const char *key) { return settings.isOn("totals", key); };
    if (total("subtotal"))
        rows.append({QStringLiteral("Subtotal"), sale.subtotal});
    if (total("tax"))
        rows.append({QStringLiteral("Tax"), sale.taxTotal});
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

    const QList<std::pair<QString, QString>> details = ReceiptDocument::details(input);
    const bool twoColumns = settings.effectiveOptions().value(QLatin1String("details_layout")).toString() != QLatin1String("one");
    body += DocumentFrame::detailsTable(details, twoColumns, DocumentFrame::geometry(design).detailsGapPx) + DocumentFrame::separator();

    // Item table.
    QList<const Column *> shown;
    for (const Column &column : Columns) {
        if (!column.key || settings.isOn("columns", column.key))
            shown.append(&column);
    }
    body += QStringLiteral("<table class=\"items\" dir=\"%1\" width=\"100%\" cellspacing=\"0\"><thead><tr>").arg(direction);
    // On a 58 mm roll a one-word header never breaks inside the word ("Quanti-ty"): Qt would
    // squeeze its column to a letter's width. Headers of several words wrap between them. With
    // more columns than the roll holds whole, the headers wrap as they must.
    const bool wholeWords = design == QLatin1String("thermal_58") && shown.size() <= NarrowRollColumns;
    for (const Column *column : shown) {
        QString text = column->key && QLatin1String(column->key) == QLatin1String("idx") ? QStringLiteral("#")
                                                                                           : label(QString::fromLatin1(column->label));
        text = escapeHtml(text);
        // Headers may wrap; the cells under them do not.
        body += QStringLiteral("<th%1 align=\"%2\">%3</th>")
                    .arg(wholeWords && !text.contains(QLatin1Char(' ')) ? QStringLiteral(" class=\"word\"") : QString(),
                         QLatin1String(column->cellClass) == QLatin1String("num") ? DocumentFrame::endSide()
                         : QLatin1String(column->cellClass).size() > 0 ? QStringLiteral("center")
                                                                                    : DocumentFrame::startSide(),
                         text);
    }
    body += QStringLiteral("</tr></thead><tbody>");
    const bool showOffer = settings.isOn("columns", "offer");
    const bool showSku = settings.isOn("columns", "sku");
    const bool showBarcode = settings.isOn("columns", "barcode");
    for (qsizetype i = 0; i < input.items.size(); ++i) {
        const PrintedLine &line = input.items.at(i);
        body += QStringLiteral("<tr>");
        for (const Column *column : shown) {
            const QLatin1String key(column->key ? column->key : "");
            QString cell;
            if (!column->key) {
                cell = escapeHtml(line.productName.isEmpty() ? QStringLiteral("-") : line.productName);
                if (showOffer && !line.offerName.isEmpty())
                    cell += QStringLiteral(" - ") + escapeHtml(line.offerName);
                if (showSku && !line.productSku.isEmpty())
                    cell += QStringLiteral("<div class=\"sub\">%1: %2</div>").arg(escapeHtml(label(QStringLiteral("SKU"))), escapeHtml(line.productSku));
                if (showBarcode && !line.productBarcode.isEmpty())
                    cell += QStringLiteral("<div class=\"sub\">%1: %2</div>")
                                .arg(escapeHtml(label(QStringLiteral("Barcode"))), escapeHtml(line.productBarcode));
            } else if (key == QLatin1String("idx")) {
                cell = QString::number(i + 1);
            } else if (key == QLatin1String("qty")) {
                cell = escapeHtml(printfmt::formatQuantity(line.quantity));
            } else if (key == QLatin1String("unit")) {
                cell = escapeHtml(line.unitText());
            } else if (key == QLatin1String("unit_price")) {
                cell = escapeHtml(formatAmount(line.unitPrice, {}, digits));
            } else if (key == QLatin1String("tax")) {
                cell = escapeHtml(formatAmount(line.tax(), {}, digits));
            } else if (key == QLatin1String("discount")) {
                cell = escapeHtml(formatAmount(line.discount, {}, digits));
            } else if (key == QLatin1String("total")) {
                cell = escapeHtml(formatAmount(line.total(), {}, digits));
            }
            const QLatin1String cls(column->cellClass);
            body += QStringLiteral("<td class=\"%1\" align=\"%2\">%3</td>")
                        .arg(cls, cls == QLatin1String("num") ? DocumentFrame::endSide()
                                  : cls.size() > 0 ? QStringLiteral("center")
                                                                : DocumentFrame::startSide(),
                             cell);
        }
        body += QStringLiteral("</tr>");
        if (!line.modifiers.isEmpty())
            body += QStringLiteral("<tr class=\"mods\"><td colspan=\"%1\">%2</td></tr>")
                        .arg(shown.size())
                        .arg(escapeHtml(printfmt::modifierNames(line.modifiers)));
    }
    body += QStringLiteral("</tbody></table>") + DocumentFrame::separator();

    // Totals.
    const auto money = [&](double value, const QString &sign = QString()) {
        return DocumentFrame::isolate(sign + formatAmount(value, currency, digits));
    };
    const QString minus = QStringLiteral("- ");
    const QString end = DocumentFrame::endSide();
    QString totals;
    // On A4 the totals take 320px at the end side: a spacer cell holds the rest.
    const bool a4 = design == QLatin1String("a4");
    const auto totalRow = [&](const QString &key, const QString &value, bool grand = false) {
        const QString rule = grand ? QStringLiteral(" style=\"border-top:1px solid #000\"") : QString();
        totals += QStringLiteral("<tr%1>%2<td%3>%4</td><td class=\"num\" align=\"%5\"%3>%6</td></tr>")
                      .arg(grand ? QStringLiteral(" class=\"grand\"") : QString(), a4 ? QStringLiteral("<td class=\"spacer\" width=\"58%\"></td>") : QString(),
                           rule, escapeHtml(label(key)), end, escapeHtml(value));
    };
    for (const TotalRow &row : ReceiptDocument::totals(input))
        totalRow(row.key, money(row.amount, row.minus ? minus : QString()), row.grand);
    body += QStringLiteral("<table class=\"totals\" dir=\"%1\" width=\"100%\" cellspacing=\"0\">%2%3</table>")
                .arg(direction, QString(), totals);

    if (input.kind != QLatin1String("sale_return"))
        body += InstallmentSchedule::html(sale, input.items, currency, digits, label);

    body += DocumentFrame::separator() + DocumentFrame::footer(settings);
    return DocumentFrame::page(numberText, DocumentFrame::receiptCss(design, rtl), body);
}
