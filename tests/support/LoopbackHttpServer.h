#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the tests of clients (IP look-ups, map tiles):
// each request is answered by the handler (status, content type, body); a handler that
// returns status 0 leaves the request unanswered (a silent service). Every request path
// (with its query) is recorded.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
    };
    using Handler = std::function<Reply(const QString &method, const QUrl &target, const QByteArray &body)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QString baseUrl() const;
    quint16 port() const;
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

signals:
    void requested(const QString &target);

private:
    void serve(QTcpSocket *socket);

    QTcpServer *m_server;
    Handler m_handler;
    QStringList m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
