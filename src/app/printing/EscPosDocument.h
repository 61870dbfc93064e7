#pragma once

#include "app/printing/ReceiptDocument.h"
#include "app/printing/ShiftReport.h"

#include <QByteArray>

class EscPosBuilder;

// The receipt and the shift report as ESC/POS text for Bluetooth receipt printers: the same
// fields, switches and labels as their HTML documents, line by line in the paper's columns,
// with the logo as a bitmap band on top.
class EscPosDocument
{
public:
    static QByteArray receipt(const ReceiptDocument::Input &input);
    static QByteArray shiftReport(const ShiftReport &shift, const PrintSettings &settings);

private:
    static EscPosBuilder start(const PrintSettings &settings);
    static void header(EscPosBuilder &out, const PrintSettings &settings, const QString &heading);
    static void footer(EscPosBuilder &out, const PrintSettings &settings);
};
