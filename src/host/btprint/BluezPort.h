#pragma once

#include "host/btprint/BluetoothPort.h"
#include "host/btprint/StreamSender.h"

// Bluetooth on Linux: the device list from BlueZ on the system bus, the bytes through an
// RFCOMM socket of Qt Bluetooth.
class BluezPort : public BluetoothPort
{
public:
    explicit BluezPort(StreamSender::Timeouts timeouts = {}) : m_timeouts(timeouts) {}

    QList<BluetoothDevice> devices() override;
    void send(quint64 address, const QByteArray &bytes) override;

private:
    StreamSender::Timeouts m_timeouts;
};
