#pragma once

#include <QtGlobal>

#include <cmath>
#include <optional>

// A double as a 64-bit integer, truncated toward zero. NaN, the infinities and every value
// past the 64-bit range (a stored "1e300", a peer's id of 1e30) are no whole number: casting
// them is undefined behaviour, so each reader takes them as not a number.
namespace wholenumber {

// Whether the value lies within the 64-bit range (2^63 itself does not).
inline bool fits(double value)
{
    return value >= -0x1p63 && value < 0x1p63;
}

inline std::optional<qint64> of(double value)
{
    if (!fits(value))
        return std::nullopt;
    return qint64(value);
}

} // namespace wholenumber
