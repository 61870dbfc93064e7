#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "host/btprint/BluetoothPort.h"

#include <chrono>

// Bluetooth on Windows: the devices from the Bluetooth API (no inquiry) and an RFCOMM socket
// of Windows Sockets to the Serial Port service, whose channel Windows finds itself.
class WinBluetoothPort : public BluetoothPort
{
public:
    explicit WinBluetoothPort(std::chrono::milliseconds connectTimeout = std::chrono::seconds(15),
                              std::chrono::milliseconds sendTimeout = std::chrono::seconds(15))
        : m_connectTimeout(connectTimeout), m_sendTimeout(sendTimeout)
    {
    }

    QList<BluetoothDevice> devices() override;
    void send(quint64 address, const QByteArray &bytes) override;

private:
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_sendTimeout;
};

#endif
