#pragma once

#include "app/printing/ReceiptDocument.h"
#include "app/shell/SettingStore.h"

// An Arabic 80 mm receipt of 30 lines, the receipt the print benchmarks measure.
inline ReceiptDocument::Input receipt30()
{
    ReceiptDocument::Input input;
    input.sale.invoiceNumber = 4242;
    input.sale.invoiceDate = QStringLiteral("2026-12-15 19:05:00");
    input.sale.cashierName = QStringLiteral("Mona");
    input.sale.customerName = QStringLiteral("أحمد علي");
    input.sale.paymentMethod = QStringLiteral("cash");
    for (int i = 0; i < 30; ++i) {
        PrintedLine line;
        line.productName = QStringLiteral("صنف رقم %1").arg(i + 1);
        line.quantity = 1 + i % 3;
        line.unitPrice = 12.5 + i;
        line.discount = 0;
        line.taxRate = 15;
        line.unitShortName = QStringLiteral("حبة");
        input.items.append(line);
        input.sale.grandTotal += line.total();
    }
    input.sale.subtotal = input.sale.grandTotal / 1.15;
    input.sale.taxTotal = input.sale.grandTotal - input.sale.subtotal;
    input.sale.paidAmount = input.sale.grandTotal;
    input.settings.design = QStringLiteral("thermal_80");
    input.settings.currency = QStringLiteral("ر.س");
    input.settings.digits = 2;
    input.settings.storeName = QStringLiteral("متجر الزاوية");
    input.settings.options = SettingKeys::DEFAULT_INVOICE_OPTIONS();
    return input;
}
