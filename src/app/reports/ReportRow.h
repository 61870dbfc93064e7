#pragma once

#include <QList>
#include <QVariantMap>

// One row of a report, field to value; numbers are doubles, labels texts.
using ReportRow = QVariantMap;
using ReportRows = QList<ReportRow>;
