#pragma once

#include "host/btprint/BluetoothPort.h"
#include "host/btprint/RfcommStream.h"
#include "host/btprint/StreamSender.h"

#include <QHash>
#include <QMutex>
#include <QTcpSocket>

#include <atomic>

// A Bluetooth port whose devices are loopback TCP peers: an address mapped to a port
// connects there, any other address behaves like a printer that is off (the connection never
// completes). The bytes go through the same StreamSender as the platform's socket.
class LoopbackPort : public BluetoothPort
{
public:
    explicit LoopbackPort(StreamSender::Timeouts timeouts) : m_timeouts(timeouts) {}

    void map(quint64 address, quint16 port);
    int connections() const { return m_connections; }

    QList<BluetoothDevice> devices() override { return {}; }
    void send(quint64 address, const QByteArray &bytes) override;

private:
    StreamSender::Timeouts m_timeouts;
    mutable QMutex m_mutex;
    QHash<quint64, quint16> m_ports;
    std::atomic<int> m_connections{0};
};

// The TCP side of one loopback connection.
class LoopbackStream : public RfcommStream
{
    Q_OBJECT
public:
    explicit LoopbackStream(std::optional<quint16> port);

    void open(quint64 address) override;
    QIODevice &device() override { return m_socket; }
    int errorCode() const override { return int(m_socket.error()); }
    void close() override { m_socket.abort(); }

private:
    std::optional<quint16> m_port;
    QTcpSocket m_socket;
};
