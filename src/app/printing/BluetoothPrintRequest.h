#pragma once

#include "app/printing/PrintSettings.h"
#include "app/printing/ReceiptDocument.h"
#include "app/printing/ShiftReport.h"

#include <QString>

#include <optional>

// A document for a Bluetooth receipt printer: a receipt or a shift report to send as ESC/POS
// text, or a finished HTML document to send as a bitmap. `address` is never empty.
struct BluetoothPrintRequest
{
    QString address;
    PrintSettings settings;
    std::optional<ReceiptDocument::Input> receipt;
    std::optional<ShiftReport> shift;
    QString html;
};
