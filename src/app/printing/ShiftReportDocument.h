#pragma once

#include "app/printing/PrintSettings.h"
#include "app/printing/ShiftReport.h"

#include <QString>

// The shift report: the shop header, the shift's details, its sales, other spending and
// cash drawer figures, and the counted cash with its difference. A pure function.
class ShiftReportDocument
{
public:
    static QString build(const ShiftReport &shift, const PrintSettings &settings);
};
