#pragma once

#include "host/btprint/RfcommStream.h"

class QBluetoothSocket;

// An RFCOMM connection through Qt Bluetooth (BlueZ on Linux) to the Serial Port service of a
// device; BlueZ looks the channel up itself.
class QtBluetoothStream : public RfcommStream
{
    Q_OBJECT
public:
    explicit QtBluetoothStream(QObject *parent = nullptr);

    void open(quint64 address) override;
    QIODevice &device() override;
    int errorCode() const override;
    void close() override;

private:
    QBluetoothSocket *m_socket;
};
