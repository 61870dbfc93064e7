/*
 * Builds the fixed inputs that printing tests start from: receipt() fills a sale, gives it one
 * item from line() and takes its store settings from settings(), while shift() stands alone. Each
 * call returns a fresh value, so a test can change what it gets without touching another's. The
 * amounts are literals that agree with each other and are not computed, so changing one figure
 * means carrying the change to the others by hand.
 */
#pragma once

#include "app/printing/ReceiptDocument.h"
#include "app/printing/ShiftReport.h"
#include "app/shell/SettingStore.h"

#include <QJsonArray>
#include <QJsonObject>

// Small documents that the printing tests share.
namespace samples {

inline PrintedLine line(const QString &name, double quantity, double unitPrice, double taxRate = 0)
{
    PrintedLine line;
    line.productName = name;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    line.discount = 0;
    line.taxRate = taxRate;
    line.unitShortName = QStringLiteral("pc");
    return line;
}

inline PrintSettings settings(const QString &design = QStringLiteral("thermal_80"))
{
    PrintSettings settings;
    settings.design = design;
    settings.currency = QStringLiteral("SAR");
    settings.digits = 2;
    settings.storeName = QStringLiteral("Corner Shop");
    QJsonObject options = SettingKeys::DEFAULT_INVOICE_OPTIONS();
    // toObject() yields a copy, so the changed totals have to be inserted back for the two
    // switches to take effect.
    QJsonObject totals = options.value("totals").toObject();
    totals.insert("subtotal", true);
    totals.insert("tax", true);
    options.insert("totals", totals);
    settings.options = options;
    return settings;
}

// A sale of 2 x 57.50 at 15 % tax.
inline ReceiptDocument::Input receipt(const QString &design = QStringLiteral("thermal_80"))
{
    ReceiptDocument::Input input;
    input.sale.invoiceNumber = 42;
    input.sale.invoiceDate = QStringLiteral("2026-12-15 19:05:00");
    input.sale.cashierName = QStringLiteral("Mona");
    input.sale.paymentMethod = QStringLiteral("cash");
    // The unit price contains the tax: 2 x 57.50 = 115, of which 115 / 1.15 = 100 is net and 15 is
    // tax.
    input.sale.subtotal = 100;
    input.sale.taxTotal = 15;
    input.sale.grandTotal = 115;
    input.sale.paidAmount = 115;
    input.items = {line(QStringLiteral("Falafel Wrap"), 2, 57.5, 15)};
    input.settings = settings(design);
    return input;
}

inline ShiftReport shift()
{
    ShiftReport shift;
    shift.shiftNumber = 7;
    shift.cashierName = QStringLiteral("Mona");
    shift.startTime = QStringLiteral("2026-12-15 08:00:00");
    shift.endTime = QStringLiteral("2026-12-15 16:00:00");
    shift.totalSales = 1250;
    shift.netSales = 1200;
    shift.totalSalesRefunds = 50;
    shift.cashSalesTotal = 800;
    shift.cardSalesTotal = 400;
    shift.openingBalance = 200;
    shift.cashOut = 30;
    // 200 opening + 800 cash sales - 30 out = 970, and a closing 969.99 leaves the difference of
    // -0.01.
    shift.cashInSafe = 970;
    shift.closingCash = 969.99;
    shift.cashDifference = -0.01;
    return shift;
}

} // namespace samples
