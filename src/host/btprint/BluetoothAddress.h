#pragma once

#include <QString>

#include <optional>

// A 48-bit Bluetooth device address and its text "XX:XX:XX:XX:XX:XX" (most significant byte
// first, upper case).
class BluetoothAddress
{
public:
    // Six parts split at ":", each one or more hexadecimal digits of either case with an
    // optional leading "+" and a value of at most FF. Anything else gives nothing.
    static std::optional<quint64> parse(const QString &text);
    static QString text(quint64 address);
};
