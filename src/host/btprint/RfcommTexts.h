#pragma once

#include <QString>

// The failure texts of a Bluetooth print, with the platform's error code.
struct RfcommTexts
{
    static QString connectFailed(int code)
    {
        return QStringLiteral("Could not connect to the Bluetooth printer (error %1). Is it on and paired?").arg(code);
    }
    static QString sendFailed(int code) { return QStringLiteral("Failed to send data to the printer (error %1)").arg(code); }
};
