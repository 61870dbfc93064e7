#pragma once

#include "app/printing/PrintSettings.h"
#include "app/printing/ShiftReport.h"

#include <QList>
#include <QString>

#include <utility>

// What a shift report says, in the order it says it, so that the page and the receipt
// printer print the same lines and only their looks differ.
class ShiftReportLines
{
public:
    struct Line
    {
        bool section = false; // a heading: `text` only
        QString text;         // translated
        double amount = 0;    // printed without its sign; `minus` prints one
        bool minus = false;
        bool grand = false;   // a figure that closes its block, printed heavier
    };

    // Shift, cashier (when known), start and end time, under the shop's own labels.
    static QList<std::pair<QString, QString>> details(const ShiftReport &shift, const PrintSettings &settings);
    // The sales summary, other spending (when any) and the cash drawer with the counted cash.
    static QList<Line> figures(const ShiftReport &shift);
};
