/*
 * Turns the payment plans of a sale into HTML by walking its lines and adding a block for those
 * whose contract has installments. A block is a title, a table of dated payments and a second
 * table for interest and plan total, appended in that order to one string. Wording comes from the
 * caller's label function, and texts are escaped as they enter the markup. The separator and
 * heading are put in front last, once some block is known to exist.
 */
#include "app/printing/InstallmentSchedule.h"

#include "app/core/Numbers.h"
#include "app/printing/DocumentFrame.h"
#include "app/printing/PrintFormat.h"

using printfmt::escapeHtml;
using printfmt::formatAmount;

namespace {

// The result is still plain text, so callers escape it. A percent of zero or less leaves the text
// bare, so no "(0%)" is printed.
QString withPercent(const QString &text, double percent)
{
    return percent > 0 ? QStringLiteral("%1 (%2%)").arg(text, num::shortest(percent)) : text;
}

} // namespace

QString InstallmentSchedule::html(const PrintedSale &sale, const QList<PrintedLine> &items, const QString &currency, int digits,
                                  const Label &label)
{
    QString blocks;
    const QString direction = DocumentFrame::dir();
    for (const PrintedLine &line : items) {
        // A contract with no installments is skipped whole, even if it has a down payment.
        if (!line.installmentContract || line.installmentContract->items.isEmpty())
            continue;
        const InstallmentContract &contract = *line.installmentContract;
        QStringList head;
        if (!line.productName.isEmpty())
            head.append(line.productName);
        if (!contract.planName.isEmpty())
            head.append(contract.planName);
        blocks += QStringLiteral("<div class=\"plan\"><b>%1</b></div>").arg(escapeHtml(head.join(QStringLiteral(" — "))));
        blocks += QStringLiteral("<table class=\"items schedule\" dir=\"%1\" width=\"100%\" cellspacing=\"0\"><thead><tr>"
                                 "<th class=\"mid\">#</th><th>%2</th><th class=\"mid\">%3</th><th class=\"num\">%4</th></tr></thead><tbody>")
                      .arg(direction, escapeHtml(label(QStringLiteral("Payment"))), escapeHtml(label(QStringLiteral("Due Date"))),
                           escapeHtml(label(QStringLiteral("Amount"))));
        // Appends to blocks by reference, so it must run while the table body opened above is
        // still open. It escapes its arguments itself: pass plain text.
        const auto row = [&](const QString &index, const QString &payment, const QString &due, double amount) {
            blocks += QStringLiteral("<tr><td class=\"mid\">%1</td><td>%2</td><td class=\"mid\">%3</td><td class=\"num\">%4</td></tr>")
                          .arg(escapeHtml(index), escapeHtml(payment), escapeHtml(due),
                               escapeHtml(formatAmount(amount, currency, digits)));
        };
        // The down payment is dated by the invoice and takes "-" for its index, so numbering
        // starts at the first installment: a down payment and two installments print as -, 1, 2.
        if (contract.downPayment > 0)
            row(QStringLiteral("-"), withPercent(label(QStringLiteral("Down Payment")), contract.downPaymentPercent),
                printfmt::formatPrintDate(sale.invoiceDate), contract.downPayment);
        for (qsizetype i = 0; i < contract.items.size(); ++i) {
            const InstallmentContract::Installment &item = contract.items.at(i);
            row(QString::number(i + 1), item.label.isEmpty() ? label(QStringLiteral("Installment")) : item.label,
                printfmt::formatPrintDate(item.dueDate), item.amount);
        }
        blocks += QStringLiteral("</tbody></table><table class=\"totals\" dir=\"%1\" width=\"100%\" cellspacing=\"0\">").arg(direction);
        if (contract.interestAmount > 0)
            blocks += QStringLiteral("<tr><td>%1</td><td class=\"num\">%2</td></tr>")
                          .arg(escapeHtml(withPercent(label(QStringLiteral("Interest")), contract.interestPercent)),
                               escapeHtml(formatAmount(contract.interestAmount, currency, digits)));
        // The total is the contract's own figure; it is not summed from the rows above.
        blocks += QStringLiteral("<tr><td><b>%1</b></td><td class=\"num\"><b>%2</b></td></tr></table>")
                      .arg(escapeHtml(label(QStringLiteral("Plan Total"))), escapeHtml(formatAmount(contract.total, currency, digits)));
        if (!contract.notes.isEmpty())
            blocks += QStringLiteral("<div class=\"sub\">%1</div>").arg(escapeHtml(contract.notes));
    }
    if (blocks.isEmpty())
        return {};
    return DocumentFrame::separator() +
           QStringLiteral("<div class=\"center heading\" align=\"center\">%1</div>").arg(escapeHtml(label(QStringLiteral("Installment Schedule")))) +
           blocks;
}
