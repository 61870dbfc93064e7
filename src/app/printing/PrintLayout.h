#pragma once

#include "host/dispatch/PageSetup.h"

#include <QMetaType>
#include <QString>

#include <optional>

// How a document is laid on paper when it is not a receipt: the paper size, the margins and
// the name the print job (and a saved PDF) carries. Everything unset keeps the printer's own.
struct PrintLayout
{
    std::optional<PageSetup> page;   // paper in millimetres, landscape when wider than high
    std::optional<double> marginMm;  // one margin on every side
    bool fullPage = false;           // margins count from the paper's edge, not the printable area
    QString documentName;
};

Q_DECLARE_METATYPE(PrintLayout)
