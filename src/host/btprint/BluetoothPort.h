#pragma once

#include "host/btprint/BluetoothDevice.h"

#include <QByteArray>
#include <QList>

// The platform's Bluetooth: the devices it already knows and a byte stream to the Serial Port
// service of one of them. Both are called on a worker thread and may block.
class BluetoothPort
{
public:
    virtual ~BluetoothPort() = default;

    // The known devices (paired, trusted or connected) in the platform's order; no discovery
    // scan. Empty when there is no adapter or it is switched off.
    virtual QList<BluetoothDevice> devices() = 0;

    // Connects, writes every byte, closes. Throws CommandError with the connect or send text
    // (see RfcommTexts); never blocks longer than its time-outs.
    virtual void send(quint64 address, const QByteArray &bytes) = 0;
};
