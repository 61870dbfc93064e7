#pragma once

#include <QList>
#include <QString>

// A scanned code against the lines of a refund: the codes of each line (unit barcode, unit
// SKU, product barcode, product SKU) matched exactly but for case; among the matching lines
// the first that still has room takes one step, else the first says why it cannot.
class ReturnScan
{
public:
    struct Line
    {
        QString name;
        QStringList codes;
        double returnable = 0;
        double quantity = 0;
        double step = 1;
    };

    struct Result
    {
        int index = -1;       // the line that took the step; -1 when none did
        double quantity = 0;  // its new return quantity
        QString message;      // translated: what the scanner shows
        bool found = false;   // a line matched the code
    };

    static Result apply(const QList<Line> &lines, const QString &code);
};
