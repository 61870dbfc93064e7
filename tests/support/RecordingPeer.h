/*
 * Listens on a loopback port the system picks and collects incoming bytes per connection, in the
 * order of acceptance, through socket signals that need a running event loop.
 */
#pragma once

#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// Records what each accepted connection received until the sender closed it.
class RecordingPeer : public QObject
{
public:
    RecordingPeer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The index is this connection's place in both lists; entries are never removed,
                // so it stays valid after the socket is gone.
                const int index = int(m_received.size());
                m_received.append(QByteArray());
                m_open.append(true);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] { m_received[index] += socket->readAll(); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
                    // Takes bytes still unread at the disconnect before the connection counts as
                    // closed.
                    m_received[index] += socket->readAll();
                    m_open[index] = false;
                    socket->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    const QList<QByteArray> &received() const { return m_received; }
    // Also true before the first connection, so check received() as well.
    bool allClosed() const { return !m_open.contains(true); }

private:
    QTcpServer m_server;
    QList<QByteArray> m_received;
    QList<bool> m_open;
};
