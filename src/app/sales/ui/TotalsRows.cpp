/*
 * Adds the rows in a fixed order, subtotal first and paid amount last; the caller's function
 * formats each figure, so it decides the rounding.
 */
#include "app/sales/ui/TotalsRows.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogShow.h"

void addTotalsRows(DialogShow &dialog, const DocumentTotals &totals, const std::function<QString(double)> &money)
{
    dialog.addRow(t("Subtotal"), money(totals.subtotal));
    dialog.addRow(t("Tax Total"), money(totals.taxTotal));
    dialog.addRow(t("Discount"), money(totals.discount));
    dialog.addRow(t("Grand Total"), money(totals.grandTotal));
    dialog.addRow(t("Paid Amount"), money(totals.paidAmount));
}
