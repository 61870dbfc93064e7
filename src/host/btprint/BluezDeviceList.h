#pragma once

#include "host/btprint/BluetoothDevice.h"

#include <QDBusConnection>
#include <QList>

// The devices that BlueZ already knows, read from its object tree over D-Bus: every
// org.bluez.Device1 that is paired, trusted or connected, on an adapter that is switched on.
// No discovery is started. Any failure (no BlueZ, no adapter) gives an empty list.
class BluezDeviceList
{
public:
    static QList<BluetoothDevice> read(const QDBusConnection &bus, int timeoutMs = 5000);
};
