#pragma once

#include <QStringView>

#include <array>
#include <optional>

// The one of `values` whose stored text (its storedText overload) is `text`; nothing for any
// other text, so that a text the database holds but the code does not know is never taken
// for one it does.
template <typename Enum, std::size_t N>
std::optional<Enum> storedValueOf(QStringView text, const std::array<Enum, N> &values)
{
    for (const Enum value : values)
        if (text == storedText(value))
            return value;
    return std::nullopt;
}
