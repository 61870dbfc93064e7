#pragma once

#include "app/data/StoredValue.h"

#include <QLatin1String>

// The status of a stored sale, written to sales.status and into backups; its stored text never
// changes. Every sale the till writes is completed; a cancelled one only comes from elsewhere.
enum class SaleStatus
{
    Completed,
    Cancelled,
};

constexpr QLatin1String storedText(SaleStatus status)
{
    switch (status) {
    case SaleStatus::Completed:
        return QLatin1String("completed");
    case SaleStatus::Cancelled:
        return QLatin1String("cancelled");
    }
    return {};
}

// The status stored as `text`; nothing for any other text.
inline std::optional<SaleStatus> saleStatusOf(QStringView text)
{
    return storedValueOf(text, std::array{SaleStatus::Completed, SaleStatus::Cancelled});
}
