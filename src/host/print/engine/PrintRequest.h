#pragma once

#include "host/dispatch/PageSetup.h"

#include <QString>

#include <optional>

// One HTML document for one system printer. An empty printer name means the system's
// default printer; no page means the printer's own page size and margins.
struct PrintRequest
{
    QString html;
    QString printer;
    std::optional<PageSetup> page;
    QString title;
};
