#pragma once

#include "host/btprint/RfcommStream.h"

#include <QBuffer>

#include <memory>

class RfcommSocket;

// An RFCOMM connection through Qt Bluetooth (BlueZ on Linux) to the Serial Port service of a
// device; BlueZ looks the channel up itself. The socket is the Bluetooth plugin's; without
// the plugin every attempt fails.
class QtBluetoothStream : public RfcommStream
{
    Q_OBJECT
public:
    explicit QtBluetoothStream(QObject *parent = nullptr);
    ~QtBluetoothStream() override;

    void open(quint64 address) override;
    QIODevice &device() override;
    int errorCode() const override;
    void close() override;

private:
    std::unique_ptr<RfcommSocket> m_socket;
    QBuffer m_closed; // what device() gives without a socket
};
