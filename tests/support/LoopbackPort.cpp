/*
 * Each send opens a fresh loopback stream and hands it to StreamSender, which drives it with the
 * port's timeouts.
 */
#include "support/LoopbackPort.h"

#include <QHostAddress>

void LoopbackPort::map(quint64 address, quint16 port)
{
    const QMutexLocker lock(&m_mutex);
    m_ports.insert(address, port);
}

void LoopbackPort::send(quint64 address, const QByteArray &bytes)
{
    std::optional<quint16> port;
    {
        // The lock covers only the look-up, so map() on another thread never waits for a transfer.
        const QMutexLocker lock(&m_mutex);
        if (m_ports.contains(address))
            port = m_ports.value(address);
    }
    ++m_connections;
    LoopbackStream stream(port);
    StreamSender::send(stream, address, bytes, m_timeouts);
}

LoopbackStream::LoopbackStream(std::optional<quint16> port) : m_port(port)
{
    connect(&m_socket, &QTcpSocket::connected, this, &RfcommStream::opened);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &RfcommStream::failed);
}

void LoopbackStream::open(quint64)
{
    // Without a port no connection starts, so the socket reports neither success nor an error.
    if (m_port)
        m_socket.connectToHost(QHostAddress::LocalHost, *m_port);
}
