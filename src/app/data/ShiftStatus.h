#pragma once

#include "app/data/StoredValue.h"

#include <QLatin1String>

// The status of a cashier's shift (shifts.status): open until the cashier closes it. The stored
// text never changes.
enum class ShiftStatus
{
    Open,
    Closed,
};

constexpr QLatin1String storedText(ShiftStatus status)
{
    switch (status) {
    case ShiftStatus::Open:
        return QLatin1String("open");
    case ShiftStatus::Closed:
        return QLatin1String("closed");
    }
    return {};
}

// The status stored as `text`; nothing for any other text.
inline std::optional<ShiftStatus> shiftStatusOf(QStringView text)
{
    return storedValueOf(text, std::array{ShiftStatus::Open, ShiftStatus::Closed});
}
