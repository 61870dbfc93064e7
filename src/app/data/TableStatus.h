#pragma once

#include "app/data/StoredValue.h"

#include <QLatin1String>

// The status of a restaurant table (tables.status): busy while a sale sits at it. The stored text
// never changes.
enum class TableStatus
{
    Free,
    Busy,
};

constexpr QLatin1String storedText(TableStatus status)
{
    switch (status) {
    case TableStatus::Free:
        return QLatin1String("free");
    case TableStatus::Busy:
        return QLatin1String("busy");
    }
    return {};
}

// The status stored as `text`; nothing for any other text.
inline std::optional<TableStatus> tableStatusOf(QStringView text)
{
    return storedValueOf(text, std::array{TableStatus::Free, TableStatus::Busy});
}
