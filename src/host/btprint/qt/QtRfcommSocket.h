#pragma once

#include "host/btprint/RfcommSocket.h"

class QBluetoothSocket;

// The Bluetooth plugin's socket: a QBluetoothSocket (BlueZ on Linux) on the RFCOMM protocol.
class QtRfcommSocket : public RfcommSocket
{
public:
    QtRfcommSocket();
    ~QtRfcommSocket() override;

    void connectToSerialPort(quint64 address) override;
    QIODevice &device() override;
    int errorCode() const override;
    void abort() override;

private:
    QBluetoothSocket *m_socket;
};
