/*
 * Requests are cut out of a byte buffer kept per socket, since TCP may deliver one request in
 * pieces or several at once. Each readyRead appends what arrived, and complete requests are taken
 * off the front, recorded, announced by the signal and handed to the handler. All of it runs on
 * signals, so the owning thread must run its event loop.
 */
#include "support/LoopbackHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

void LoopbackHttpServer::serve(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        qsizetype length = 0;
        // The header name is matched in any case, and trimming drops the "\r" left by the split;
        // without this header the length stays 0.
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // With the headers ending at 60 and a length of 10, 74 bytes are needed; until then the
        // buffer waits for the next readyRead.
        if (buffer.size() < end + 4 + length)
            return;
        const QByteArray body = buffer.mid(end + 4, length);
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        buffer.remove(0, end + 4 + length);
        const QString method = QString::fromLatin1(first.value(0));
        const QString target = QString::fromLatin1(first.value(1));
        m_requests.append(target);
        emit requested(target);
        const Reply reply = m_handler ? m_handler(method, QUrl(target), body) : Reply{404, "text/plain", "none"};
        if (reply.status == 0)
            continue;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType +
                         "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: keep-alive\r\n\r\n";
        out += reply.body;
        socket->write(out);
    }
}
